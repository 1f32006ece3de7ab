#!/usr/bin/env bash
# The built binary on full disks (a small tmpfs, whose blocks or inodes run
# out) and under the file-size limit (with SIGXFSZ ignored, and at its
# default as a batch job meets it), wherever a run writes: the listing, the
# rewritten message, the log. faults.sh holds the means and the checks.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/faults.sh"

# ---- full disk -----------------------------------------------------------

disk_full_listing() {
    setup disk_full_listing
    onto_small_fs "$dir" || return
    fill_blocks "$dir"
    run
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    expect_size "$dir/x.lax" 0
    untouched_netmail
}

fsize_zero_listing() {
    setup fsize_zero_listing
    run fsize_zero
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    expect_size "$dir/x.lax" 0
    untouched_netmail
}

# The limit's signal must not kill the run: the write fails like any other.
fsize_zero_default_signal() {
    setup fsize_zero_default_signal
    run fsize_zero_signal
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    expect_size "$dir/x.lax" 0
    untouched_netmail
}

# 20 is someone else's: the walk creates and deletes an empty 19 on the full disk.
disk_full_netmail() {
    setup disk_full_netmail
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    onto_small_fs "$dir/netmail" || return
    fill_blocks "$dir/netmail"
    run
    expect_screen fatal_after "$rewriting"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail 20.msg
    expect_same "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
}

# The limit strikes half way through the new message.
fsize_message() {
    setup fsize_message
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    run fsize_after_listing 100
    expect_screen fatal_after "$rewriting"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail 20.msg
}

# No inode left: the walk cannot create the missing 19 to probe it.
no_inode_netmail() {
    setup no_inode_netmail
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    onto_small_fs "$dir/netmail" 16 || return
    fill_inodes "$dir/netmail"
    run
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail 20.msg
}

# A new log on a full disk: it is created, the entry cannot follow, and the
# log the run created is removed again.
disk_full_log() {
    setup disk_full_log
    mkdir "$dir/logs"
    logarg=LOG:logs/seg.log
    onto_small_fs "$dir/logs" || return
    fill_blocks "$dir/logs"
    run
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail logs
    expect_names "$dir/logs"
    expect_names "$dir/netmail" 3.msg 17.msg 18.msg
    expect_rewritten "$dir/netmail/18.msg"
}

# An old log of ten entries; the limit stands at its end.
fsize_log() {
    setup fsize_log
    old_log >"$dir/seg.log"
    run fsize_after_listing "$(stat -c %s "$dir/seg.log")"
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail seg.log
    cmp -s "$dir/seg.log" <(old_log) || fail "seg.log changed"
    expect_names "$dir/netmail" 3.msg 17.msg 18.msg
    expect_rewritten "$dir/netmail/18.msg"
}

# No compiler's message, and its failure entry meets the full disk.
disk_full_log_no_message() {
    setup disk_full_log_no_message
    rm "$dir/netmail/18.msg"
    mkdir "$dir/logs"
    logarg=LOG:logs/seg.log
    onto_small_fs "$dir/logs" || return
    fill_blocks "$dir/logs"
    run
    expect_screen no_message_then_fatal
    expect_names "$dir" seg.ctl netmail logs
    expect_names "$dir/logs"
    expect_names "$dir/netmail" 3.msg 17.msg
    expect_same "$fixture/netmail/17.msg" "$dir/netmail/17.msg"
}

# ---- part way through the log's entry ------------------------------------

# The file-size limit at every byte of the entry, which starts over a mark
# and runs past the end.
fsize_log_every_byte() {
    local k
    for ((k = 0; k < 44; k++)); do
        setup fsize_log_every_byte
        row="fsize_log_every_byte +$k"
        { old_log; printf '\x1a0123456789'; } >"$dir/seg.log"
        run fsize_after_listing $((440 + k))
        expect_screen fatal_after "$updating"
        cmp -s "$dir/seg.log" <(old_log; printf '\x1a0123456789') || fail "seg.log changed"
    done
}

# A full disk part way through the entry: the page that it starts in has
# room for the first `fit` of its bytes, the next page cannot be had.
disk_full_log_part_way() {
    local fit
    for fit in 1 5 22 43; do
        setup "disk_full_log_part_way_$fit"
        mkdir "$dir/logs"
        logarg=LOG:logs/seg.log
        onto_small_fs "$dir/logs" || return
        { head -c $((4096 - fit)) /dev/zero | tr '\0' L; printf '\x1aabcd' | head -c "$fit"; } \
            >"$dir/logs/seg.log"
        cp "$dir/logs/seg.log" "$work/$row.log"
        fill_blocks "$dir/logs"
        run
        expect_screen fatal_after "$updating"
        expect_same "$work/$row.log" "$dir/logs/seg.log"
        expect_rewritten "$dir/netmail/18.msg"
    done
}

# ---- the table -----------------------------------------------------------

rows=(
    "mount|disk_full_listing"
    "|fsize_zero_listing"
    "|fsize_zero_default_signal"
    "mount|disk_full_netmail"
    "|fsize_message"
    "mount|no_inode_netmail"
    "mount|disk_full_log"
    "|fsize_log"
    "mount|disk_full_log_no_message"
    "|fsize_log_every_byte"
    "mount|disk_full_log_part_way"
)
run_rows "${rows[@]}"
