#!/usr/bin/env bash
# A walk from a stray 9999999.MSG down to the compiler's 18: about two
# minutes of probes. On a terminal (tmux at 80x25) the status line shows how
# far the walk has come within 1.5 s and goes on showing it, then the run
# ends on the screen it ends on without the walk. In a batch log one line
# says that a long walk began. morvel-check prints what it read before its
# walk, and on a terminal shows the walk on standard error.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
require_command tmux
require_morvel
MORVEL=$(realpath "$MORVEL")
MORVEL_CHECK=$(realpath "$MORVEL_CHECK")
require_existing_setup

# Ten million probes: on tmpfs where there is one, about twice as fast as ext4.
[[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
make_work
socket=$work/tmux.sock
end_tmux() { tmux -S "$socket" kill-server 2>/dev/null; }
on_exit end_tmux
export TERM=xterm-256color LANG=C.UTF-8
unset TMUX COMSPEC

progress='^ Walking down the netmail folder: message ([0-9]+), ([0-9]+) to go *$'

# A setup whose walk starts at the stray 9999999.
walk_setup() {
    setup "$1"
    cp "$dir/netmail/3.msg" "$dir/netmail/9999999.msg"
}

# Starts `command...` in a fresh 80x25 pane named $1, in the row's folder; the
# pane stays once it ends, its status in $work/$1.status.
start_pane() {
    local name=$1
    shift
    cat >"$work/$name.sh" <<EOF
#!/bin/sh
$*
echo \$? >"$work/$name.status"
tmux -S "$socket" wait-for -S "$name"
exec sleep 600
EOF
    chmod 755 "$work/$name.sh"
    tmux -S "$socket" -f /dev/null new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
        -e TERM=xterm-256color "$work/$name.sh"
}
row_of_pane() { tmux -S "$socket" capture-pane -p -t "$1" | sed -n "${2}p"; }

# The run on a terminal: its progress at 1.5 s and a second later.
terminal_run() {
    walk_setup terminal
    local start=$SECONDS
    start_pane terminal "'$MORVEL' seg.ctl LOG:seg.log" || { fail "tmux did not start"; return; }
    sleep 1.5
    local first second
    first=$(row_of_pane terminal 3)
    sleep 1
    second=$(row_of_pane terminal 3)
    [[ $first =~ $progress ]] || fail "row 3 at 1.5 s is [$first], not the walk's progress"
    local at=${BASH_REMATCH[1]-}
    [[ $second =~ $progress ]] || fail "row 3 at 2.5 s is [$second], not the walk's progress"
    [[ ${BASH_REMATCH[1]-} != "$at" ]] || fail "the progress did not move on: [$first]"
    timeout 400 tmux -S "$socket" wait-for terminal || { fail "the run did not end"; return; }
    tmux -S "$socket" capture-pane -p -t terminal >"$work/terminal.text"
    tmux -S "$socket" capture-pane -p -e -N -t terminal >"$work/terminal.colours"
    [[ $(sed -n 3p "$work/terminal.text") == ' Finished' ]] ||
        fail "the run did not end on Finished:$nl$(cat "$work/terminal.text")"
    # Row 3 as a run without the walk leaves it: the status in cyan over 39
    # columns, and nothing of the walk's longer text after it.
    "$PYTHON" "$here/tmux_cells.py" "$work/terminal.colours" <<EOF || fail "row 3's colours"
3|1| |37|40
3|2|Finished                               |36|40
3|41|~40|37|40
EOF
    echo "walk took $((SECONDS - start)) s"
}

# The run into a file, as in a batch log.
plain_run() {
    walk_setup plain
    (cd "$dir" && timeout 400 "$MORVEL" seg.ctl LOG:seg.log >"$work/plain.out" 2>&1)
    [[ $(head -n 1 "$work/plain.out") == ' Walking down the netmail folder from message 9999999, a long walk' ]] ||
        fail "the plain output does not begin with the walk's line:$nl$(head -n 3 "$work/plain.out")"
    [[ $(grep -c 'Walking' "$work/plain.out") == 1 ]] || fail "more than one line of the walk"
    [[ $(sed -n 4p "$work/plain.out") == ' Finished' ]] || fail "the run did not finish"
}

# The check: what it read is printed before the walk; on a terminal its
# standard error shows the walk.
check_run() {
    walk_setup check
    start_pane check "'$MORVEL_CHECK' seg.ctl LOG:seg.log >'$work/check.out'" ||
        { fail "tmux did not start"; return; }
    sleep 2
    local shown
    shown=$(row_of_pane check 1)
    grep -q 'MESSAGES' "$work/check.out" ||
        fail "after 2 s the check has printed nothing of what it read:$nl$(cat "$work/check.out")"
    [[ $shown =~ Walking\ down\ the\ netmail\ folder:\ message ]] ||
        fail "standard error on the terminal shows [$shown], not the walk"
    timeout 400 tmux -S "$socket" wait-for check || { fail "the check did not end"; return; }
    [[ $(row_of_pane check 1) != *Walking* ]] || fail "the walk's line was not blanked at the end"
    grep -q 'stands far above the others' "$work/check.out" || fail "the check did not name the stray"
}

PYTHON=$(command -v python3) || skip "no python3 for tmux_cells.py"
# The three at once, each counting its own failures.
for case in terminal_run plain_run check_run; do
    ("$case"; echo "$failures" >"$work/$case.failures") &
done
wait
for case in terminal_run plain_run check_run; do
    failures=$((failures + $(cat "$work/$case.failures" 2>/dev/null || echo 1)))
done
((failures == 0)) || { echo "FAIL: $failures check(s) failed"; exit 1; }
echo "PASS: a long walk shows how far it has come"
