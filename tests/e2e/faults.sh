# Sourced by the faults_*_test.sh scripts, after common.sh: the built binary
# against real faults, and how a row meets them. Each row checks the exit
# status, the whole screen dump, and what is on disk afterwards; run_rows
# runs a script's table, each row on what this machine can do.

require_morvel
require_existing_setup
require_command python3
PYTHON=$(command -v python3)

make_work
mounts=()
# A FUSE mount of a user who is not root is theirs to end, through fusermount.
fat_unmount() { umount "$1" 2>/dev/null || fusermount -u "$1"; }
end_mounts() {
    local m
    for m in "${mounts[@]}"; do umount -l "$m" 2>/dev/null || fusermount -uz "$m" 2>/dev/null; done
}
on_exit end_mounts
copy_binaries
printf '#!/bin/sh\nexec %q %q "$@"\n' "$PYTHON" "$here/faults_interpreter.py" >"$work/bin/comspec"
chmod 755 "$work/bin/comspec"

# Root is refused nothing: refused access is met as uid 65534; anyone else
# meets it as themselves.
root=0
[[ $(id -u) == 0 ]] && root=1
OTHER=()
((root)) && OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
probe=$work/probe
mkdir "$probe"

# ---- what this machine can do --------------------------------------------

# Asked once, when a row first needs it: unmet[NEED] is empty where the
# machine can, else why not.
declare -A unmet=()
meets() {
    [[ -v unmet[$1] ]] || "probe_$1"
    [[ -z ${unmet[$1]} ]]
}
probe_refuse() {
    unmet[refuse]=
    ((root)) || return 0
    if ! command -v setpriv >/dev/null; then
        unmet[refuse]="setpriv is not installed (Debian package util-linux)"
    elif ! "${OTHER[@]}" test -x "$work/bin/morvel" 2>/dev/null; then
        unmet[refuse]="uid 65534 cannot reach the test folder $work"
    fi
}
probe_mount() {
    unmet[mount]="no tmpfs can be mounted here"
    if mount -t tmpfs -o size=8k tmpfs "$probe" 2>/dev/null; then
        umount "$probe"
        unmet[mount]=
    fi
}
# The fault library, built here for this machine.
probe_shim() {
    unmet[shim]=
    build_shim || unmet[shim]=$shim_reason
}
# A FAT file system: fusefat where it mounts, else a loop mount.
fat_means=
probe_fat() {
    unmet[fat]=
    if ! command -v mkfs.vfat >/dev/null; then
        unmet[fat]="mkfs.vfat is not installed (Debian package dosfstools)"
        return
    fi
    mkfs.vfat -C "$work/probe.img" 64 >/dev/null 2>&1
    local fuse_said="fusefat is not installed (Debian package fusefat)"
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
            unmet[fat]="$fuse_said, and a loop mount of a FAT image needs root"
            ((root)) && unmet[fat]="$fuse_said, and a loop mount of a FAT image fails here"
        fi
    fi
    rm -f "$work/probe.img"
}
probe_mknod() {
    unmet[mknod]="no device node can be made here"
    mknod "$probe/zero" c 1 5 2>/dev/null && unmet[mknod]=
    rm -f "$probe/zero"
}

# ---- the run -------------------------------------------------------------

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

# The fatal screen below the status line, as the failing step left it.
fatal_after() { printf '\a\a\n\n %s\n\n%s' "$1" "$fatal_block"; }
no_message_then_fatal() { printf '\a\a\a\n Unable to locate any MNL messages\n\n%s' "$fatal_block"; }
no_message() { printf '\a\a\n Unable to locate any MNL messages\n'; }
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

# ---- the table -----------------------------------------------------------

# run_rows "NEEDS|NAME"...: each row whose needs (mount, refuse, shim, fat,
# mknod) this machine meets; the others are skipped, with why.
run_rows() {
    local entry need name before skipped=()
    for entry in "$@"; do
        name=${entry#*|}
        for need in ${entry%%|*}; do
            meets "$need" || { skipped+=("$name (${unmet[$need]})"); continue 2; }
        done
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
    echo "PASS: $# fault rows"
}
