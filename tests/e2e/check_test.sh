#!/usr/bin/env bash
# The built morvel-check: its exit statuses and options, each compiler setup
# as it stands, a folder left exactly as it was (names, sizes, bytes and
# times), and a setup that another user cannot write.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

[[ -x $MORVEL_CHECK ]] || { echo "FAIL: no morvel-check binary at $MORVEL_CHECK"; exit 1; }
require_morvel
# Root is refused nothing: the user who cannot write is uid 65534.
[[ $(id -u) == 0 ]] && require_command setpriv util-linux

make_work
copy_binaries
check=$work/bin/morvel-check

expect_status() {  # expected, then the command
    local want=$1; shift
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    ((got == want)) || fail "$* exits $got, not $want: $(tail -1 "$work/out")"
}

# Options and usage errors.
expect_status 0 "$check" --help
grep -q '^usage: morvel-check <control file> \[LOG:<log file>\]' "$work/out" || fail "--help shows no usage"
awk 'length > 80 { exit 1 }' "$work/out" || fail "--help is wider than 80 columns"
expect_status 0 "$check" --version
grep -q '^morvel-check, from Morvel 0\.1ß$' "$work/out" || fail "--version: $(cat "$work/out")"
expect_status 2 "$check"
grep -q '^usage:' "$work/err" || fail "a usage error writes no usage to standard error"
[[ -s $work/out ]] && fail "a usage error writes to standard output"
expect_status 0 "$check" -h
grep -q '^usage: morvel-check' "$work/out" || fail "-h shows no usage"
# Anything else is Morvel's own command tail: without LOG: Morvel shows its usage.
expect_status 1 "$check" --bogus x.ctl
grep -q 'Morvel would show its usage' "$work/out" || fail "--bogus: $(tail -2 "$work/out")"

# What a look at the disk shows: every name, kind, size, mode and time.
looks() { find "$1" -printf '%P %y %s %m %T@ %A@ %C@\n' | sort; }

for setup in plain crash interzone hub existing notifyself; do
    dir=$work/$setup
    cp -r "$FIXTURES/compiler/$setup" "$dir"
    number=$(sed -E 's/.*"number": *([0-9]+).*/\1/' "$dir/expect.json")
    # The folders are read once by the look itself; the files not at all.
    looks "$dir" >/dev/null
    looks "$dir" >"$work/before"

    (cd "$dir" && "$check" compiler.ctl LOG:seg.log) >"$work/out"
    status=$?
    looks "$dir" >"$work/after"
    cmp -s "$work/before" "$work/after" || fail "$setup: the check changed the folder: $(diff "$work/before" "$work/after" | head -4)"
    diff -r "$FIXTURES/compiler/$setup" "$dir" >/dev/null || fail "$setup: the check changed a file"
    (($(LC_ALL=C.UTF-8 wc -L <"$work/out") <= 80)) || fail "$setup: a line wider than 80 columns"
    if [[ $setup == hub ]]; then
        ((status == 1)) || fail "$setup: compiler.ctl exits $status, not 1"
        grep -q 'line 8: the SUBMIT address "442/0" has no zone' "$work/out" || fail "$setup: no zone trap"
        continue
    fi
    # Each subject names a segment file on the compiler's own machine, and four
    # setups have their submission in message 1: warnings, none of the control file.
    ((status == 3)) || fail "$setup: compiler.ctl exits $status: $(tail -1 "$work/out")"
    [[ $(tail -1 "$work/out") == "A run would rewrite message $number (netmail\\$number.MSG)." ]] ||
        fail "$setup: the verdict is $(tail -1 "$work/out")"
    warnings=$(grep -E '^Warnings \(' "$work/out")
    [[ $warnings == "Warnings ($((number == 1 ? 2 : 1)))" ]] || fail "$setup: $warnings: $(sed -n '/^Warnings/,$p' "$work/out")"
    grep -q '·' "$work/out" || fail "$setup: blanks are not shown as ·"

    (cd "$dir" && "$work/bin/morvel" compiler.ctl LOG:seg.log) >/dev/null
    [[ $(head -c 6 "$dir/netmail/$number.msg") == Morvel ]] || fail "$setup: morvel did not rewrite $number.msg"
    grep -q 'Morvel created Y2K message without error' "$dir/SEG.LOG" || fail "$setup: no success entry"
done

# Another user, who may read but not write: the check says why a run would
# fail, and still changes nothing (its reads may set the access times, which
# only the owner may keep); the run's touch of the control file fails.
if [[ $(id -u) == 0 ]]; then
    OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    dir=$work/other
    cp -r "$FIXTURES/compiler/plain" "$dir"
    chmod -R a+rX,go-w "$dir"
    if "${OTHER[@]}" test -x "$check"; then
        looks "$dir" | cut -d' ' -f1-5,7 >"$work/before"
        (cd "$dir" && "${OTHER[@]}" "$check" compiler.ctl LOG:seg.log) >"$work/out"
        status=$?
        ((status == 1)) || fail "another user: exits $status, not 1"
        # The verdict's rows, after the last empty line, joined back.
        verdict=$(awk -v RS= 'END { gsub(/\n +/, " "); print }' "$work/out")
        [[ $verdict == "A run would fail: the fatal screen, under \"Reading Config files\": open $dir/compiler.ctl: Permission denied" ]] ||
            fail "another user: the verdict is $verdict"
        tr -s ' \n' ' ' <"$work/out" | grep -qF "instead: chmod u+w $dir/compiler.ctl" ||
            fail "another user: no chmod to run"
        looks "$dir" | cut -d' ' -f1-5,7 >"$work/after"
        cmp -s "$work/before" "$work/after" || fail "another user: the folder changed"
        (cd "$dir" && "${OTHER[@]}" "$work/bin/morvel" compiler.ctl LOG:seg.log) >"$work/out"
        grep -q 'FATAL ERROR' "$work/out" || fail "another user: morvel did not end on the fatal screen"
        cmp -s "$dir/netmail/1.msg" "$FIXTURES/compiler/plain/netmail/1.msg" || fail "another user: the message changed"
    else
        skip "uid 65534 cannot reach the test folder $work"
    fi
fi

# Hostile setups: the check's exit status and the run's outcome agree, the
# check's verdict is one (never "the check itself failed"), and the check
# changes nothing but access times. "other" cases run as uid 65534, in a
# setup it owns but for the root-owned parts named.
hostile() {  # name, who (root or other), then the setup's commands as a function
    local name=$1 who=$2 make=$3 dir=$work/hostile-$1 as=()
    rm -rf "$dir"
    cp -r "$FIXTURES/compiler/existing" "$dir"
    logarg=LOG:seg.log
    if [[ $who == other ]]; then
        [[ $(id -u) == 0 ]] || return 0
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        chown -R 65534:65534 "$dir"
    fi
    "$make" "$dir" || { fail "$name: the setup cannot be made"; return; }
    looks "$dir" | cut -d' ' -f1-5,7 >"$work/before"
    (cd "$dir" && "${as[@]}" "$check" seg.ctl "$logarg") >"$work/out" 2>&1
    local status=$?
    grep -q 'the check itself failed' "$work/out" && fail "$name: $(tail -1 "$work/out")"
    looks "$dir" | cut -d' ' -f1-5,7 >"$work/after"
    cmp -s "$work/before" "$work/after" || fail "$name: the check changed the setup"
    (cd "$dir" && "${as[@]}" "$work/bin/morvel" seg.ctl "$logarg") >"$work/screen" 2>&1
    local finished=1 outcome=failed
    [[ $(grep -v '^ Waiting' "$work/screen" | sed -n 3p) == ' Finished' ]] && finished=0 outcome=finished
    ((status == finished || (finished == 0 && status == 3))) ||
        fail "$name: the check exits $status, the run $outcome:$nl$(tail -2 "$work/out")"
    chattr -R -a -i "$dir" 2>/dev/null
}
null_log() { logarg=LOG:/dev/null; }
null_link_log() { ln -s /dev/null "$1/seg.log"; }
append_only_log() { : >"$1/seg.log" && chattr +a "$1/seg.log"; }
append_only_message() { chattr +a "$1/netmail/18.msg"; }
netmail_a_file() { rm -r "$1/netmail" && cp "$1/seg.ctl" "$1/netmail"; }
sticky_others_message() { chown 0:0 "$1/netmail" "$1/netmail/18.msg" && chmod 1777 "$1/netmail" && chmod 666 "$1/netmail/18.msg"; }
sticky_others_empty() { sticky_others_message "$1" && chown 65534 "$1/netmail/18.msg" && : >"$1/netmail/19.msg" && chmod 666 "$1/netmail/19.msg"; }
unreadable_control() { chmod 222 "$1/seg.ctl"; }
unreadable_netmail() { chmod 333 "$1/netmail"; }
hostile null_log root null_log
hostile null_link_log root null_link_log
if chattr +a "$work/bin" 2>/dev/null; then
    chattr -a "$work/bin"
    hostile append_only_log root append_only_log
    hostile append_only_message root append_only_message
else
    echo "note: chattr +a is refused here; the append-only cases do not run"
fi
hostile netmail_a_file root netmail_a_file
hostile sticky_others_message other sticky_others_message
hostile sticky_others_empty other sticky_others_empty
hostile unreadable_control other unreadable_control
hostile unreadable_netmail other unreadable_netmail

((failures == 0)) || exit 1
echo "ok"
