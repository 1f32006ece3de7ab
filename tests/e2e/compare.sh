# Sourced by the tests that hold another build beside the x86-64 Linux one
# ($MORVEL_LINUX). They set $work (a temporary folder) and fail().

# The bytes of a file with the date stamp (offsets 144 to 163) blanked.
undated() { python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[144:164] = bytes(20); sys.stdout.buffer.write(b)' "$1"; }

# compare_run NAME SETUP COMMAND...: on two copies of the setup folder (its
# expect.json names the message), COMMAND must do what the Linux build does:
# the same message but for the date stamp, the same log, the same screen dump,
# the same files under the same names (nothing left behind, nothing renamed).
compare_run() {
    local name=$1 setup=$2 side status number
    shift 2
    local linux=$work/$name.linux other=$work/$name.other
    number=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["number"])' "$setup/expect.json")
    for side in "$linux" "$other"; do
        cp -a "$setup" "$side"
    done
    (cd "$linux" && "$MORVEL_LINUX" seg.ctl LOG:seg.log >screen.txt </dev/null)
    (cd "$other" && "$@" seg.ctl LOG:seg.log >screen.txt </dev/null)
    status=$?
    ((status == 0)) || fail "$name: exit status $status"
    local message=netmail/$number.msg
    [[ $(head -c 6 "$other/$message") == Morvel ]] || fail "$name: $message not rewritten"
    cmp -s <(undated "$linux/$message") <(undated "$other/$message") ||
        fail "$name: $message differs from the Linux build's"
    # The command line arrives in upper case: the new log is SEG.LOG.
    cmp -s "$linux/SEG.LOG" "$other/SEG.LOG" || fail "$name: the log differs"
    cmp -s "$linux/screen.txt" "$other/screen.txt" || fail "$name: the screen dump differs"
    [[ $(cd "$linux" && find . | sort) == $(cd "$other" && find . | sort) ]] ||
        fail "$name: the folders differ"
}

# The compiler's six setups, each through compare_run.
compare_setups() {
    local setup
    for setup in plain crash interzone hub existing notifyself; do
        compare_run "$setup" "$FIXTURES/compiler/$setup" "$@"
    done
}
