#!/usr/bin/env bash
# The built binary against faults that a small preloaded library
# (faultshim.c) injects: a hard link planted between two steps, I/O errors
# on lookups, failed writes, flushes and closes, a run killed half way, locks
# and modes refused. faults.sh holds the means and the checks.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/faults.sh"

# ---- a hard link planted -------------------------------------------------

# A hard link planted at x.lax between its delete and its creation: the
# listing is only ever made as a new file, so the linked file stays as it was.
listing_hard_link() {
    setup listing_hard_link
    printf 'keep me\n' >"$work/$row.target"
    run shim link-after-unlink x.lax FAULT_TARGET="$work/$row.target"
    expect_fired
    expect_screen fatal_after "$reading"
    [[ $(cat "$work/$row.target") == 'keep me' ]] || fail "the linked file was written"
    expect_names "$dir" seg.ctl netmail x.lax
    untouched_netmail
}

# ---- I/O errors ----------------------------------------------------------

# Each lookup by each name fails in turn, the first, the second and so on,
# until a run meets no more: never "Finished" with the compiler's message as
# it was, never a second file beside one whose lookup failed.
eio_lookups() {
    local name k
    for name in seg.ctl x.lax netmail 18.msg 17.msg 3.msg seg.log; do
        for ((k = 1; ; k++)); do
            setup eio_lookups
            row="eio_lookups $name #$k"
            old_log >"$dir/seg.log"
            run shim lookup "$name" FAULT_NTH="$k"
            [[ -e $screen.fired ]] || break
            if [[ $(sed -n 3p "$screen") == ' Finished' ]]; then
                expect_rewritten "$dir/netmail/18.msg"
                cmp -s "$dir/seg.log" <(old_log; printf 'Morvel created Y2K message without error\r\n\r\n') ||
                    fail "Finished, but the log does not hold the entry"
            else
                [[ $(tail -n 5 "$screen") == "$(printf %s "$fatal_block" | tail -n 5)" ]] ||
                    fail "neither Finished nor the fatal screen:$nl$(cat "$screen")"
            fi
            local names
            names=$(cd "$dir" && ls -A | grep -v -x -e seg.ctl -e netmail -e seg.log -e x.lax)
            [[ -z $names ]] && names=$(cd "$dir/netmail" && ls -A | grep -v -x -e 3.msg -e 17.msg -e 18.msg)
            [[ -z $names ]] || fail "a file beside the others: $names"
        done
        ((k > 1)) || { row="eio_lookups $name"; fail "no lookup by this name was met"; }
    done
}

# The entry's write, its flush or the log's close fails: the log is as it was,
# the end-of-text mark it ended with included.
log_write_flush_close() {
    local op
    for op in write fsync close; do
        setup "log_$op"
        { old_log; printf '\x1a'; } >"$dir/seg.log"
        run shim "$op" seg.log
        expect_fired
        expect_screen fatal_after "$updating"
        cmp -s "$dir/seg.log" <(old_log; printf '\x1a') || fail "seg.log changed"
        expect_names "$dir" seg.ctl netmail seg.log
        expect_rewritten "$dir/netmail/18.msg"
    done
}

# ---- a run killed half way -----------------------------------------------

# Killed between writing its temporary file and renaming it over the message:
# the next run in the folder removes what it left.
killed_rewrite() {
    setup killed_rewrite
    (cd "$dir" && shim kill-at-fsync '.morvel-*' "$work/bin/morvel" seg.ctl LOG:seg.log >/dev/null 2>&1)
    expect_fired
    local left
    left=$(cd "$dir/netmail" && ls -A | grep -c -x '\.morvel-[0-9a-z]\{10\}\.tmp')
    [[ $left == 1 ]] || fail "the killed run left $left temporary files, not 1"
    expect_same "$fixture/netmail/18.msg" "$dir/netmail/18.msg"
    run
    expect_screen finished
    expect_names "$dir/netmail" 3.msg 17.msg 18.msg
    expect_rewritten "$dir/netmail/18.msg"
}

# ---- file systems that refuse locks or keep no modes ---------------------

# flock refused as unsupported on every folder and file (NFS without its lock
# daemon): the run goes on without locks, the failure entry too; any other
# error of the lock stays a failure, before anything changed.
flock_refused() {
    local errno
    for errno in 37 95 22; do # ENOLCK EOPNOTSUPP EINVAL
        setup "flock_refused_$errno"
        run shim flock '*' FAULT_ERRNO=$errno
        expect_fired
        expect_screen finished
        expect_names "$dir" seg.ctl netmail SEG.LOG
        expect_rewritten "$dir/netmail/18.msg"
        cmp -s "$dir/SEG.LOG" <(printf 'Morvel created Y2K message without error\r\n\r\n') ||
            fail "the log does not hold the success entry"
        setup "flock_refused_${errno}_no_message"
        rm "$dir/netmail/18.msg"
        run shim flock '*' FAULT_ERRNO=$errno
        expect_screen no_message
        [[ $(cat "$dir/SEG.LOG" 2>/dev/null) == "$(printf ' Morvel FATAL ERROR\r\n\r\n Unable to locate any valid MNL messages in netmail folder\r\n\r\n')" ]] ||
            fail "the log does not hold the failure entry"
    done
    setup flock_failed
    run shim flock '*' FAULT_ERRNO=12 # ENOMEM
    expect_fired
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
    # The log this run made stays, empty, when its lock fails: without the
    # lock, another run may be writing its entry into it.
    setup flock_failed_on_a_new_log
    run shim flock 'SEG.LOG' FAULT_ERRNO=12
    expect_fired
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail SEG.LOG
    [[ -s $dir/SEG.LOG ]] && fail "the log it made is not empty"
    expect_rewritten "$dir/netmail/18.msg"
}

# The new file's modes refused as a file system without them refuses them
# (fusefat: ENOSYS, vfat: EPERM): the rewrite goes on; an I/O error does not.
fchmod_refused() {
    local errno
    for errno in 38 95 1; do # ENOSYS EOPNOTSUPP EPERM
        setup "fchmod_refused_$errno"
        run shim fchmod '.morvel-*' FAULT_ERRNO=$errno
        expect_fired
        expect_screen finished
        expect_names "$dir/netmail" 3.msg 17.msg 18.msg
        expect_rewritten "$dir/netmail/18.msg"
    done
    setup fchmod_failed
    run shim fchmod '.morvel-*' FAULT_ERRNO=5
    expect_fired
    expect_screen fatal_after "$rewriting"
    untouched_netmail
}

# ---- the table -----------------------------------------------------------

rows=(
    "shim|listing_hard_link"
    "shim|eio_lookups"
    "shim|log_write_flush_close"
    "shim|killed_rewrite"
    "shim|flock_refused"
    "shim|fchmod_refused"
)
run_rows "${rows[@]}"
