#!/usr/bin/env bash
# The built binary against real faults: full disks (a small tmpfs, and the
# file-size limit with SIGXFSZ ignored), access refused to an unprivileged
# user, a listing file that is a symbolic link, FIFOs and devices where files
# belong, and I/O errors, failed flushes and a killed run injected by a small
# preloaded library (faultshim.c). Each row checks the exit status, the whole
# screen dump, and what is on disk afterwards.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL=${MORVEL:-$here/../../build/morvel}
FIXTURES=${FIXTURES:-$here/../fixtures}
. "$here/require.sh"

require_morvel
require_existing_setup
require_command python3
PYTHON=$(command -v python3)

work=$(mktemp -d)
mounts=()
# A FUSE mount of a user who is not root is theirs to end, through fusermount.
fat_unmount() { umount "$1" 2>/dev/null || fusermount -u "$1"; }
cleanup() {
    local m
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || fusermount -uz "$m" 2>/dev/null; done
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/bin"
cp "$MORVEL" "$work/bin/morvel"
cp "$(dirname "$MORVEL")/morvel-check" "$work/bin/morvel-check"
printf '#!/bin/sh\nexec %q %q "$@"\n' "$PYTHON" "$here/faults_interpreter.py" >"$work/bin/comspec"
chmod 755 "$work/bin/morvel" "$work/bin/comspec"

# Root is refused nothing: refused access is met as uid 65534; anyone else
# meets it as themselves.
root=0
[[ $(id -u) == 0 ]] && root=1
OTHER=()
can_refuse=1
refuse_reason=
if ((root)); then
    OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    if ! command -v setpriv >/dev/null; then
        can_refuse=0 refuse_reason="setpriv is not installed (Debian package util-linux)"
    elif ! "${OTHER[@]}" test -x "$work/bin/morvel" 2>/dev/null; then
        can_refuse=0 refuse_reason="uid 65534 cannot reach the test folder $work"
    fi
fi
can_mount=0
probe=$work/probe
mkdir "$probe"
if mount -t tmpfs -o size=8k tmpfs "$probe" 2>/dev/null; then
    umount "$probe"
    can_mount=1
fi

# The fault library, built here for this machine.
can_shim=0
shim_reason="no C compiler (cc, gcc or clang) to build faultshim.c"
shimlib=$work/faultshim.so
for compiler in "${CC:-cc}" gcc clang; do
    command -v "$compiler" >/dev/null || continue
    if "$compiler" -shared -fPIC -O1 -o "$shimlib" "$here/faultshim.c" -ldl 2>"$work/shim.err"; then
        can_shim=1
    else
        shim_reason="faultshim.c does not build: $(head -c 300 "$work/shim.err")"
    fi
    break
done
chmod 755 "$shimlib" 2>/dev/null
# A FAT file system: fusefat where it mounts, else a loop mount.
fat_means=
fat_reason=
if ! command -v mkfs.vfat >/dev/null; then
    fat_reason="mkfs.vfat is not installed (Debian package dosfstools)"
else
    mkfs.vfat -C "$work/probe.img" 64 >/dev/null 2>&1
    fuse_said="fusefat is not installed (Debian package fusefat)"
    if command -v fusefat >/dev/null; then
        # fusefat exits 0 where it cannot open /dev/fuse (root's alone, say):
        # only the mount point tells whether it mounted.
        fuse_said=$(fusefat -o rw+ "$work/probe.img" "$probe" 2>&1 | grep -m1 -i 'fuse\|error\|denied')
        if mountpoint -q "$probe"; then
            fat_unmount "$probe"
            fat_means=fusefat
        fi
        fuse_said="fusefat cannot mount here${fuse_said:+ (it says: $fuse_said)}"
    fi
    if [[ -z $fat_means ]]; then
        if mount -o loop -t vfat "$work/probe.img" "$probe" 2>/dev/null && mountpoint -q "$probe"; then
            umount "$probe"
            fat_means=loop
        else
            fat_reason="$fuse_said, and a loop mount of a FAT image needs root"
            ((root)) && fat_reason="$fuse_said, and a loop mount of a FAT image fails here"
        fi
    fi
    rm -f "$work/probe.img"
fi
can_mknod=0
mknod "$probe/zero" c 1 5 2>/dev/null && can_mknod=1
rm -f "$probe/zero"

failures=0
skipped=()
fail() { echo "FAIL [$row]: $*"; failures=$((failures + 1)); }

# ---- the run -------------------------------------------------------------

# A fresh copy of the setup: seg.ctl and netmail with 3, 17 and the compiler's 18.
setup() {
    row=$1
    dir=$work/$row
    screen=$work/$row.screen
    logarg=LOG:seg.log
    rm -rf "$dir" "$screen".*
    mkdir -p "$dir"
    cp "$fixture/seg.ctl" "$dir/"
    cp -r "$fixture/netmail" "$dir/"
}

# Runs the binary in the row's folder, behind an optional wrapper command.
# Its output goes through pipes, which no file-size limit of the run reaches.
run() {
    { (cd "$dir" && unset COMSPEC && "$@" "$work/bin/morvel" seg.ctl "$logarg"
        echo $? >"$screen.rc") 2>&1 >&3 3>&- | cat >"$screen.err"; } 3>&1 | cat >"$screen"
    local status
    status=$(cat "$screen.rc")
    [[ $status == 0 ]] || fail "exit status $status"
    [[ -s $screen.err ]] && fail "standard error holds: $(head -c 300 "$screen.err")"
}

as_other() { "${OTHER[@]}" "$@"; }
# The file-size limit from the start; a write past it fails instead of killing.
fsize_zero() { bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' fsize_zero "$@"; }
# As a batch job under a file-size limit meets it: SIGXFSZ as the system sets it.
fsize_zero_signal() {
    "$PYTHON" -c 'import os, resource, signal, sys
signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
os.execv(sys.argv[1], sys.argv[1:])' "$@"
}
# The listing is made in full; then the limit drops to $1 bytes.
fsize_after_listing() {
    local limit=$1
    shift
    bash -c 'trap "" XFSZ; exec "$@"' fsize_after_listing \
        env COMSPEC="$work/bin/comspec" MORVEL_FAULTS_FSIZE="$limit" "$@"
}

# ---- the faults' means ---------------------------------------------------

# Faults from faultshim.c: shim OP NAME [FAULT_X=value...] command...
shim() {
    local op=$1 name=$2
    shift 2
    local settings=()
    while [[ ${1:-} == FAULT_*=* ]]; do
        settings+=("$1")
        shift
    done
    # A sanitizer build wants its runtime first; the shim only wraps calls.
    env LD_PRELOAD="$shimlib" FAULT_OP="$op" FAULT_NAME="$name" FAULT_FIRED="$screen.fired" \
        FAULT_WRITES="$screen.writes" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "${settings[@]}" "$@"
}
expect_fired() { [[ -e $screen.fired ]] || fail "the injected fault never struck"; }
# Nothing but a regular file or a folder was opened with write access.
expect_no_device_written() {
    [[ -s $screen.writes ]] && fail "opened for writing: $(head -c 300 "$screen.writes")"
}
# A run that blocks is ended after five seconds; one that ends takes less than one.
quick() {
    local start status took
    start=$(date +%s%N)
    timeout 5 "$@"
    status=$?
    took=$((($(date +%s%N) - start) / 1000000))
    ((took < 1000)) || echo "$took" >"$screen.slow"
    return $status
}
expect_quick() { [[ -e $screen.slow ]] && fail "the run took $(cat "$screen.slow") ms"; }
# The run's peak memory, in KiB, into $screen.rss.
peak_memory() {
    "$PYTHON" -c 'import resource, subprocess, sys
status = subprocess.call(sys.argv[2:])
open(sys.argv[1], "w").write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(status)' "$screen.rss" "$@"
}

# Moves a folder's content onto a small tmpfs mounted in its place.
onto_small_fs() {
    local path=$1 inodes=${2:-}
    local keep
    keep=$(mktemp -d "$work/keep.XXXXXX")
    cp -a "$path/." "$keep/"
    mount -t tmpfs -o "size=64k,mode=755${inodes:+,nr_inodes=$inodes}" tmpfs "$path" ||
        { fail "cannot mount tmpfs on $path"; return 1; }
    mounts+=("$path")
    cp -a "$keep/." "$path/"
    rm -rf "$keep"
}
fill_blocks() {
    dd if=/dev/zero of="$1/fill.dat" bs=4096 2>/dev/null
    (($(df --output=avail "$1" | tail -1) == 0)) || fail "could not fill $1"
}
fill_inodes() {
    local i=0
    while touch "$1/fill$i.dat" 2>/dev/null; do i=$((i + 1)); done
    (($(df --output=iavail "$1" | tail -1) == 0)) || fail "could not use up the inodes of $1"
}

# ---- what the user sees --------------------------------------------------

nl=$'\n'
fatal_block="     FATAL ERROR$nl Program Terminated$nl$nl$nl Please send a copy of your .CTL file to the author.$nl"
# The fatal screen below the status line, as the failing step left it.
fatal_after() { printf '\a\a\n\n %s\n\n%s' "$1" "$fatal_block"; }
no_message_then_fatal() { printf '\a\a\a\n Unable to locate any MNL messages\n\n%s' "$fatal_block"; }
finished() {
    printf '\n\n Finished\n\n Morvel Version 0.1\xc3\x9f\n\n%s\n\n%s\n%s\n%s\n%s\n' \
        " The compiler's message now carries Morvel's header, ready to be sent." \
        " Its subject is kept; it goes from Morvel to Coordinator, dated now." \
        " The addresses are NETADDRESS and SUBMIT of the compiler's .CTL file," \
        " and a CRASH or HOLD after the SUBMIT address marks the message so." \
        " This run is recorded in the log file named after LOG: on the command line."
}
reading="Reading Config files"
rewriting="Rewriting nessage number 18"
updating="Updating LOG file: umber 18"

expect_screen() {
    local want
    want=$("$@"; echo x)
    want=${want%x}
    [[ $(cat "$screen"; echo x) == "${want}x" ]] ||
        fail "screen differs from $*:$nl$(diff <(printf %s "$want" | cat -A) <(cat -A "$screen"))"
}

# ---- what is on disk -----------------------------------------------------

# The folder holds exactly these names (fillers aside): no temporary file,
# no listing, no stray message.
expect_names() {
    local path=$1
    shift
    local got want
    got=$(shopt -s nullglob dotglob && cd "$path" &&
        for f in *; do [[ $f == fill* ]] || echo "$f"; done | sort | tr '\n' ' ')
    want=$((($# > 0)) && printf '%s\n' "$@" | sort | tr '\n' ' ')
    [[ $got == "$want" ]] || fail "$path holds [${got% }], not [${want% }]"
}
expect_same() { cmp -s "$1" "$2" || fail "$2 changed"; }
expect_size() {
    local size
    size=$(stat -c %s "$1" 2>/dev/null) || { fail "$1 is missing"; return; }
    [[ $size == "$2" ]] || fail "$1 has $size bytes, not $2"
}
# Morvel's header over the compiler's subject, in full.
expect_rewritten() {
    "$PYTHON" - "$1" "$fixture/netmail/18.msg" <<'PY' || fail "$1 is not the rewritten message"
import sys
got, old = (open(p, 'rb').read() for p in sys.argv[1:3])
ok = (len(got) == 215 and got[:7] == b'Morvel\0' and got[36:48] == b'Coordinator\0'
      and got[72:144] == old[72:144] and got.endswith(b'\x01PID: Morvel Ver 0.1\xe1\r\n'))
sys.exit(0 if ok else 1)
PY
}
untouched_netmail() {
    local m
    expect_names "$dir/netmail" 3.msg 17.msg 18.msg "$@"
    for m in 3 17 18; do expect_same "$fixture/netmail/$m.msg" "$dir/netmail/$m.msg"; done
}
old_log() { for _ in 1 2 3 4 5 6 7 8 9 10; do printf 'Morvel created Y2K message without error\r\n\r\n'; done; }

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

# ---- refused access ------------------------------------------------------

# The row's folder belongs to the unprivileged user, who runs the binary.
setup_other() {
    setup "$1"
    ((root)) && chown -R 65534:65534 "$dir"
}

readonly_netmail() {
    setup_other readonly_netmail
    chmod 555 "$dir/netmail"
    run as_other
    expect_screen fatal_after "$rewriting"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

readonly_message() {
    setup_other readonly_message
    chmod 444 "$dir/netmail/18.msg"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

readonly_log() {
    setup_other readonly_log
    old_log >"$dir/seg.log"
    chmod 444 "$dir/seg.log"
    run as_other
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail seg.log
    cmp -s "$dir/seg.log" <(old_log) || fail "seg.log changed"
    expect_rewritten "$dir/netmail/18.msg"
}

missing_log_folder() {
    setup_other missing_log_folder
    logarg=LOG:nolog/seg.log
    run as_other
    expect_screen fatal_after "$updating"
    expect_names "$dir" seg.ctl netmail
    expect_rewritten "$dir/netmail/18.msg"
}

readonly_current_folder() {
    setup_other readonly_current_folder
    chmod 555 "$dir"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
}

# A listing left behind read-only by someone else stays, and stops the run.
readonly_listing() {
    setup_other readonly_listing
    printf 'old\r\n' >"$dir/x.lax"
    ((root)) && chown 0:0 "$dir/x.lax"
    chmod 444 "$dir/x.lax"
    run as_other
    expect_screen fatal_after "$reading"
    expect_names "$dir" seg.ctl netmail x.lax
    cmp -s "$dir/x.lax" <(printf 'old\r\n') || fail "x.lax changed"
    untouched_netmail
}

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

# ---- files that are not files -------------------------------------------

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

# The case lookup cannot read the folder: the control file is not taken for
# missing and made anew, empty.
unreadable_current_folder() {
    setup_other unreadable_current_folder
    chmod 311 "$dir"
    run as_other
    expect_screen fatal_after "$reading"
    chmod 755 "$dir"
    expect_names "$dir" seg.ctl netmail
    untouched_netmail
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
no_message() { printf '\a\a\n Unable to locate any MNL messages\n'; }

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
    "mount|disk_full_listing"
    "|fsize_zero_listing"
    "|fsize_zero_default_signal"
    "mount|disk_full_netmail"
    "|fsize_message"
    "mount|no_inode_netmail"
    "mount|disk_full_log"
    "|fsize_log"
    "mount|disk_full_log_no_message"
    "refuse|readonly_netmail"
    "refuse|readonly_message"
    "refuse|readonly_log"
    "refuse|missing_log_folder"
    "refuse|readonly_current_folder"
    "refuse|readonly_listing"
    "|listing_link"
    "|listing_link_dangling"
    "|fifo_control_file"
    "|fifo_listing"
    "|fifo_log"
    "|fifo_walked"
    "|fifo_link_walked"
    "shim|device_link_walked"
    "shim mknod|device_node_walked"
    "shim|listing_hard_link"
    "|long_first_line"
    "shim|eio_lookups"
    "shim|log_write_flush_close"
    "|fsize_log_every_byte"
    "mount|disk_full_log_part_way"
    "shim|killed_rewrite"
    "refuse|unreadable_current_folder"
    "shim|flock_refused"
    "shim|fchmod_refused"
    "fat|fat_rewrite"
)
for entry in "${rows[@]}"; do
    need=${entry%%|*}
    name=${entry#*|}
    if [[ $need == mount && $can_mount == 0 ]]; then
        skipped+=("$name (no tmpfs can be mounted here)")
        continue
    fi
    if [[ $need == refuse && $can_refuse == 0 ]]; then
        skipped+=("$name ($refuse_reason)")
        continue
    fi
    if [[ $need == shim* && $can_shim == 0 ]]; then
        skipped+=("$name ($shim_reason)")
        continue
    fi
    if [[ $need == fat && -z $fat_means ]]; then
        skipped+=("$name ($fat_reason)")
        continue
    fi
    if [[ $need == *mknod && $can_mknod == 0 ]]; then
        skipped+=("$name (no device node can be made here)")
        continue
    fi
    before=$failures
    "$name"
    [[ $failures == "$before" ]] && echo "ok   $name"
done

if ((failures > 0)); then
    echo "FAIL: $failures check(s) failed"
    exit 1
fi
if ((${#skipped[@]} > 0)); then
    printf 'SKIP: %s\n' "${skipped[@]}"
    require_all && { echo "FAIL: rows skipped under CI_REQUIRE_ALL"; exit 1; }
    exit 77
fi
echo "PASS: ${#rows[@]} fault rows"
