#!/usr/bin/env bash
# Runs at once behave as the same runs one after the other. Rounds of 20
# runs started together on one netmail folder and one log: all in one
# current folder, each in its own, and in pairs whose netmail folder is the
# other's current folder. Every run ends on "Finished" or on "Unable to
# locate any MNL messages", one "Finished" per compiler's message (every
# run, when its subject itself holds MAKENL), the log holds one whole entry
# per run, and no x.lax, probe or temporary file is left.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

require_morvel
require_existing_setup
require_command python3
require_command timeout coreutils

make_work
runs=20
rounds=5
fail() { echo "FAIL [$mode round $round]: $*"; failures=$((failures + 1)); }

# The compiler's message with a subject that itself holds MAKENL.
python3 - "$fixture/netmail/18.msg" "$work/makenl.msg" <<'PY'
import sys
message = bytearray(open(sys.argv[1], 'rb').read())
subject = b'MAKENL segment\0'
message[72:72 + len(subject)] = subject
open(sys.argv[2], 'wb').write(message)
PY

# A control file in each current folder, naming the shared netmail folder.
control() { sed "s|^MESSAGES [^\r]*|MESSAGES $2|" "$fixture/seg.ctl" >"$1/seg.ctl"; }

# Starts the runs together: run N in folder ${folders[N]}.
start_all() {
    local i
    for ((i = 0; i < runs; i++)); do
        (cd "${folders[i]}" && timeout 20 "$MORVEL" seg.ctl "LOG:$work/shared.log" \
            >"$work/screen.$i" 2>&1) &
    done
    wait
}

# Every screen is one of the two endings; `finished` of them are "Finished".
# A run that waited said so first, in a line of its own before the screen, once per wait.
check_screens() {
    local want=$1 i finished=0 unable=0 screen
    for ((i = 0; i < runs; i++)); do
        screen=$(sed '/^ Waiting for another run, at most 60 s$/d' "$work/screen.$i")
        if [[ $(sed -n 3p <<<"$screen") == ' Finished' ]]; then
            finished=$((finished + 1))
        elif [[ $(sed -n 2p <<<"$screen") == ' Unable to locate any MNL messages' ]]; then
            unable=$((unable + 1))
        else
            fail "run $i ended so:$nl$(cat "$work/screen.$i")"
        fi
    done
    ((finished == want)) || fail "$finished runs ended on Finished, not $want"
}

# The log is whole entries only: `success` of them success entries.
# The command line comes in upper case, and so the new log is named.
check_log() {
    python3 - "$work/SHARED.LOG" "$1" "$2" <<'PY' || fail "the log is not $2 whole entries, $1 of them success"
import sys
log = open(sys.argv[1], 'rb').read()
success = b'Morvel created Y2K message without error\r\n\r\n'
failure = (b' Morvel FATAL ERROR\r\n\r\n'
           b' Unable to locate any valid MNL messages in netmail folder\r\n\r\n')
found = [0, 0]
while log:
    for i, entry in enumerate((success, failure)):
        if log.startswith(entry):
            found[i] += 1
            log = log[len(entry):]
            break
    else:
        sys.exit(1)
sys.exit(0 if found[0] == int(sys.argv[2]) and sum(found) == int(sys.argv[3]) else 1)
PY
}

# Nothing left but the messages and the control files.
check_left() {
    local stray
    stray=$(find "$work/net" "$@" -mindepth 1 \( -name 'x.lax' -o -name '.morvel-*' -o -name '*.MSG' \
        -o -size 0 \) -print)
    [[ -z $stray ]] || fail "left behind: $stray"
    [[ $(cd "$work/net" && ls -A | tr '\n' ' ') == '17.msg 18.msg 3.msg ' ]] ||
        fail "netmail holds $(cd "$work/net" && ls -A | tr '\n' ' ')"
}

one_round() {
    local message=$1 want=$2 total
    rm -f "$work/SHARED.LOG"
    cp "$message" "$work/net/18.msg"
    start_all
    check_screens "$want"
    check_log "$want" "$runs"
    check_left "${folders[@]}"
}

mkdir "$work/net"
cp "$fixture/netmail/3.msg" "$fixture/netmail/17.msg" "$work/net/"

for mode in one-folder own-folders; do
    folders=()
    for ((i = 0; i < runs; i++)); do
        if [[ $mode == one-folder ]]; then
            folders+=("$work/here")
        else
            folders+=("$work/here$i")
        fi
        mkdir -p "${folders[i]}"
        control "${folders[i]}" "$work/net"
    done
    for ((round = 1; round <= rounds; round++)); do
        one_round "$fixture/netmail/18.msg" 1
        one_round "$work/makenl.msg" "$runs"
    done
done

# Crossed: half the runs list A from B, the other half B from A, and each
# holds one folder while it needs the other. None may wait for ever.
mode=crossed
mkdir -p "$work/a" "$work/b"
for round in 1 2 3; do
    for side in a b; do
        rm -f "$work/$side"/*.msg
        cp "$fixture/netmail/3.msg" "$fixture/netmail/17.msg" "$fixture/netmail/18.msg" "$work/$side/"
    done
    control "$work/a" "$work/b"
    control "$work/b" "$work/a"
    folders=()
    for ((i = 0; i < runs; i++)); do folders+=("$work/$([[ $((i % 2)) == 0 ]] && echo a || echo b)"); done
    rm -f "$work/SHARED.LOG"
    start_all
    check_screens 2
    check_log 2 "$runs"
done

if ((failures > 0)); then
    echo "FAIL: $failures check(s) failed"
    exit 1
fi
echo "PASS: $((2 * rounds * 2 + 3)) rounds of $runs runs at once"
