# Sourced by the end-to-end tests, once they have set $here, their folder:
# the opening they share. The binaries and fixtures default to the usual
# build's; require.sh's checks; the test's own folder; the fault library;
# the texts of the screens; a row's fresh copy of the existing setup and its
# failures.

MORVEL=${MORVEL:-$here/../../build/morvel}
MORVEL_CHECK=${MORVEL_CHECK:-$(dirname "$MORVEL")/morvel-check}
FIXTURES=${FIXTURES:-$here/../fixtures}
. "$here/require.sh"

# The test's own folder, $work, open to another user (uid 65534) that a test
# runs as. On exit the hooks given to on_exit run (mounts to end, processes
# to stop), then the folder goes, whatever a row left unwritable in it.
exit_hooks=()
on_exit() { exit_hooks+=("$1"); }
make_work() {
    work=$(mktemp -d)
    trap end_work EXIT
    chmod 755 "$work"
}
end_work() {
    local hook
    for hook in "${exit_hooks[@]}"; do "$hook"; done
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
}

# The binaries in $work/bin, where another user can run them.
copy_binaries() {
    mkdir -p "$work/bin"
    cp "$MORVEL" "$work/bin/morvel"
    cp "$MORVEL_CHECK" "$work/bin/morvel-check"
    chmod 755 "$work/bin/morvel" "$work/bin/morvel-check"
}

# The fault library (faultshim.c), built for this machine as $shimlib; false,
# with the reason in $shim_reason, where no C compiler builds it.
build_shim() {
    shimlib=$work/faultshim.so
    shim_reason="no C compiler (cc, gcc or clang) to build faultshim.c"
    local compiler
    for compiler in "${CC:-cc}" gcc clang; do
        command -v "$compiler" >/dev/null || continue
        if "$compiler" -shared -fPIC -O1 -o "$shimlib" "$here/faultshim.c" -ldl 2>"$work/shim.err"; then
            chmod 755 "$shimlib"
            return 0
        fi
        shim_reason="faultshim.c does not build: $(head -c 300 "$work/shim.err")"
        return 1
    done
    return 1
}

nl=$'\n'
# The rows the fatal screen ends on.
fatal_block="     FATAL ERROR$nl Program Terminated$nl$nl$nl Please send a copy of your .CTL file to the author.$nl"

# A fresh copy of the setup: seg.ctl and netmail with 3, 17 and the compiler's
# 18, in $dir; the row's screen goes to $screen.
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

failures=0
fail() { echo "FAIL${row:+ [$row]}: $*"; failures=$((failures + 1)); }
