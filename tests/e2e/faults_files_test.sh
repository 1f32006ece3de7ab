#!/usr/bin/env bash
# The built binary where files are not what they seem: a listing file that
# is a symbolic link, FIFOs and devices where files belong, a message whose
# first line never ends, and a real FAT file system. faults.sh holds the
# means and the checks.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
. "$here/faults.sh"

# ---- the listing file is a symbolic link ---------------------------------

listing_link() {
    setup listing_link
    printf 'keep me\n' >"$work/target"
    touch -d '2001-02-03 04:05:06' "$work/target"
    ln -s "$work/target" "$dir/x.lax"
    run
    expect_screen finished
    expect_names "$dir" seg.ctl netmail SEG.LOG
    expect_size "$dir/SEG.LOG" 44
    [[ $(cat "$work/target") == 'keep me' ]] || fail "the link's target was written"
    [[ $(stat -c %Y "$work/target") == $(date -d '2001-02-03 04:05:06' +%s) ]] ||
        fail "the link's target was modified"
    expect_rewritten "$dir/netmail/18.msg"
}

# A link to nothing is deleted like any leftover listing; its target is never made.
listing_link_dangling() {
    setup listing_link_dangling
    ln -s "$work/nowhere" "$dir/x.lax"
    run
    expect_screen finished
    [[ -e $work/nowhere || -L $work/nowhere ]] && fail "the link's target was created"
    expect_names "$dir" seg.ctl netmail SEG.LOG
    expect_rewritten "$dir/netmail/18.msg"
}

# ---- files that are not files --------------------------------------------

fifo_control_file() {
    setup fifo_control_file
    rm "$dir/seg.ctl"
    mkfifo "$dir/seg.ctl"
    run quick
    expect_quick
    expect_screen fatal_after "$reading"
    [[ -p $dir/seg.ctl ]] || fail "the FIFO is gone"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

fifo_listing() {
    setup fifo_listing
    mkfifo "$dir/x.lax"
    run quick
    expect_quick
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    untouched_netmail
}

fifo_log() {
    setup fifo_log
    mkfifo "$dir/seg.log"
    run quick
    expect_quick
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail seg.log
    [[ -p $dir/seg.log ]] || fail "the FIFO is gone"
    expect_rewritten "$dir/netmail/18.msg"
}

# 20 is someone else's, so the walk comes to 19 before the compiler's 18.
fifo_walked() {
    setup fifo_walked
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    mkfifo "$dir/netmail/19.msg"
    run quick
    expect_quick
    expect_screen fatal_after "$reading"
    untouched_netmail 19.msg 20.msg
}

fifo_link_walked() {
    setup fifo_link_walked
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    mkfifo "$work/$row.fifo"
    ln -s "$work/$row.fifo" "$dir/netmail/19.msg"
    run quick
    expect_quick
    expect_screen fatal_after "$reading"
    untouched_netmail 19.msg 20.msg
}

# Run as root, a link to a device at a walked number was opened for writing.
device_link_walked() {
    setup device_link_walked
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    ln -s /dev/zero "$dir/netmail/19.msg"
    run shim none none timeout 5
    expect_quick
    expect_screen fatal_after "$reading"
    expect_no_device_written
    untouched_netmail 19.msg 20.msg
}

device_node_walked() {
    setup device_node_walked
    cp "$fixture/netmail/17.msg" "$dir/netmail/20.msg"
    mknod "$dir/netmail/19.msg" c 1 5
    run shim none none timeout 5
    expect_quick
    expect_screen fatal_after "$reading"
    expect_no_device_written
    untouched_netmail 19.msg 20.msg
}

# A first line of 64 MiB with no CR, and no MAKENL in it: searched to its
# end, and never held whole.
long_first_line() {
    setup long_first_line
    { head -c 190 "$fixture/netmail/17.msg"; head -c $((64 << 20)) /dev/zero | tr '\0' x
        printf '\r\nMAKENL\r\n'; } >"$dir/netmail/20.msg"
    cp "$dir/netmail/20.msg" "$work/$row.msg"
    run peak_memory
    expect_screen finished
    expect_same "$work/$row.msg" "$dir/netmail/20.msg"
    rm -f "$work/$row.msg"
    expect_rewritten "$dir/netmail/18.msg"
    local peak
    peak=$(cat "$screen.rss" 2>/dev/null || echo unknown)
    [[ $peak =~ ^[0-9]+$ ]] && ((peak < 32768)) || fail "the run took $peak KiB at its peak"
}

# ---- a FAT file system ---------------------------------------------------

# A real FAT file system, as on FAT media or a mounted Windows share: an image
# made by mkfs.vfat, through fusefat, or a loop mount where fusefat cannot be
# had. The run rewrites and logs, and morvel-check said it would.
fat_rewrite() {
    setup fat_rewrite
    local image=$work/fat.img
    rm -f "$image"
    mkfs.vfat -C "$image" 4096 >/dev/null || { fail "mkfs.vfat failed"; return; }
    # FUSE mounts nothing over a folder that holds files, and says so only on
    # its output: the mount point is emptied, and the mount made sure of.
    rm -rf "$dir" && mkdir -p "$dir"
    if [[ $fat_means == fusefat ]]; then
        fusefat -o rw+ "$image" "$dir" >/dev/null 2>&1 || { fail "fusefat failed"; return; }
    else
        mount -o loop -t vfat "$image" "$dir" || { fail "the loop mount failed"; return; }
    fi
    mounts+=("$dir")
    mountpoint -q "$dir" || { fail "no FAT file system is mounted at $dir"; return; }
    cp "$fixture/seg.ctl" "$dir/" && cp -r "$fixture/netmail" "$dir/"
    (cd "$dir" && "$work/bin/morvel-check" seg.ctl LOG:seg.log >"$screen.check" 2>&1)
    # 3: it finishes, with the warnings of the setup (a segment file of the compiler's machine).
    [[ $? == 3 ]] || fail "morvel-check says no run would rewrite:$nl$(tail -n 3 "$screen.check")"
    run
    expect_screen finished
    expect_rewritten "$dir/netmail/18.msg"
    cmp -s "$dir/SEG.LOG" <(printf 'Morvel created Y2K message without error\r\n\r\n') ||
        fail "the log does not hold the success entry"
    expect_names "$dir/netmail" 3.msg 17.msg 18.msg
    fat_unmount "$dir"
}

# ---- the table -----------------------------------------------------------

rows=(
    "|listing_link"
    "|listing_link_dangling"
    "|fifo_control_file"
    "|fifo_listing"
    "|fifo_log"
    "|fifo_walked"
    "|fifo_link_walked"
    "shim|device_link_walked"
    "shim mknod|device_node_walked"
    "|long_first_line"
    "fat|fat_rewrite"
)
run_rows "${rows[@]}"
