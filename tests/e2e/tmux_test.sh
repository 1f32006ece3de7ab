#!/usr/bin/env bash
# The binary on a real terminal: tmux at 80x25 reads what it draws, so the
# escape sequences must put every text, colour and the final cursor where a
# DOS screen would have them. The pane is kept after the program ends by a
# shell that waits, since tmux's remain-on-exit scrolls the pane by a row and
# moves the cursor when it marks a pane dead.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
require_command tmux
require_command python3
PYTHON=$(command -v python3)
require_morvel
MORVEL=$(realpath "$MORVEL")
require_existing_setup

make_work
socket=$work/tmux.sock
end_tmux() { tmux -S "$socket" kill-server 2>/dev/null; }
on_exit end_tmux
export TERM=xterm-256color LANG=C.UTF-8
unset TMUX

# Runs the binary with the given arguments in the row's folder in a fresh
# 80x25 pane, and captures the pane once it has ended.
pane() {
    tmux -S "$socket" -f /dev/null new-session -d -s "$row" -x 80 -y 25 -c "$dir" \
        -e TERM=xterm-256color -e ROW_COMSPEC="${comspec:-}" "$work/in_pane" "$row" "$MORVEL" "$@" ||
        { fail "tmux did not start"; return 1; }
    timeout 30 tmux -S "$socket" wait-for "$row" || { fail "the run did not end"; return 1; }
    tmux -S "$socket" capture-pane -p -t "$row" >"$work/$row.text"
    tmux -S "$socket" capture-pane -p -e -N -t "$row" >"$work/$row.colours"
    tmux -S "$socket" display -p -t "$row" '#{cursor_y} #{cursor_x}' >"$work/$row.cursor"
    tmux -S "$socket" kill-session -t "$row"
    [[ $(cat "$work/$row.status") == 0 ]] || fail "exit status $(cat "$work/$row.status")"
}
cat >"$work/in_pane" <<EOF
#!/bin/sh
row=\$1
shift
if [ -n "\$ROW_COMSPEC" ]; then export COMSPEC="\$ROW_COMSPEC"; else unset COMSPEC; fi
unset ROW_COMSPEC
"\$@"
echo \$? >"$work/\$row.status"
tmux -S "$socket" wait-for -S "\$row"
exec sleep 300
EOF
chmod 755 "$work/in_pane"

# The pane's 25 rows as text; a row given as * is not compared.
expect_text() {
    local want=("$@") got i
    mapfile -t got <"$work/$row.text"
    while ((${#want[@]} < 25)); do want+=(""); done
    ((${#got[@]} == 25)) || fail "the pane has ${#got[@]} rows"
    for i in "${!want[@]}"; do
        [[ ${want[i]} == '*' || ${got[i]-} == "${want[i]}" ]] ||
            fail "row $((i + 1)) is [${got[i]-}], not [${want[i]}]"
    done
}
# Lines of `row|column|text|foreground|background`, read by tmux_cells.py.
expect_colours() {
    local out
    out=$("$PYTHON" "$here/tmux_cells.py" "$work/$row.colours") || fail "colours:"$'\n'"$out"
}
expect_cursor() {
    [[ $(cat "$work/$row.cursor") == "$1 $2" ]] ||
        fail "cursor at $(cat "$work/$row.cursor") (0-based), not $1 $2"
}

usage_rows=("Command line syntax:-" ""
    " MORVEL ~path and name of MNL .CTL file~ LOG:~path and name of log file~" ""
    " Example:-" "" ' MORVEL C:\MNL\SEGMENT\N442LIST.CTL LOG:C:\MNL\LOGS\NET442.LOG')
usage_colours() {
    local at=$1
    printf '%s|1|%s|36|40\n' "$at" "${usage_rows[0]}" "$((at + 2))" "${usage_rows[2]}" \
        "$((at + 4))" "${usage_rows[4]}" "$((at + 6))" "${usage_rows[6]}"
}

command_line_error() {
    setup command_line_error
    pane || return
    expect_text "" " Command line error" "" "${usage_rows[@]}"
    expect_colours <<EOF
1|1|~80|37|40
2|1| Command line error |93|41
2|21|~60|37|40
3|1|~80|37|40
$(usage_colours 4)
EOF
    expect_cursor 13 0
}

banner() {
    setup banner
    pane '?' || return
    local margin="                               "
    expect_text "$margin Morvel Ver 0.1ß" "$margin-----------------" '*' '*' '*' '*' "" \
        "${usage_rows[@]}"
    expect_colours <<EOF
1|1|~31|37|40
1|32| Morvel Ver 0.1ß |97|41
1|49|~32|37|40
2|1|~31|37|40
2|32|-----------------|97|41
2|49|~32|37|40
$(for r in 3 4 5 6; do printf '%s|1|~20|37|40\n%s|21| |97|41\n%s|21|@42|97|41\n%s|63|~18|37|40\n' $r $r $r $r; done)
7|1|~80|37|40
$(usage_colours 8)
EOF
    expect_cursor 17 0
}

no_message() {
    setup no_message
    rm "$dir/netmail/18.msg"
    pane seg.ctl LOG:seg.log || return
    expect_text "" " Unable to locate any MNL messages"
    expect_colours <<EOF
1|1|~80|37|40
2|1| Unable to locate any MNL messages |93|41
2|36|~45|37|40
3|1|~80|37|40
EOF
    expect_cursor 2 0
}

# The information lines' wording is free; their place and colours are not.
success() {
    setup success
    pane seg.ctl LOG:seg.log || return
    expect_text "" "" " Finished" "" " Morvel Version 0.1ß" "" '*' "" '*' '*' '*' '*' ""
    expect_colours <<EOF
1|1|~80|37|40
2|1|~80|37|40
3|1| |37|40
3|2|Finished                               |36|40
3|41|~40|37|40
4|1|~80|37|40
5|1| Morvel Version 0.1ß|37|40
6|1|~80|37|40
$(for r in 7 9 10 11 12; do printf '%s|1| |37|40\n%s|2|@79|37|40\n' $r $r; done)
13|1|~80|37|40
EOF
    local r
    for r in 7 9 10 11 12; do
        [[ $(sed -n "${r}p" "$work/$row.text") == ' '[!\ ]* ]] ||
            fail "information row $r does not begin with one blank and text"
    done
    expect_cursor 13 0
}

# While the listing's interpreter runs, the terminal's cursor stands where
# the model's does: at the start of the row below the status line.
cursor_during_listing() {
    setup cursor_during_listing
    comspec=$work/record_cursor
    cat >"$comspec" <<EOF
#!/bin/sh
tmux -S "$socket" display -p -t "$row" '#{cursor_y} #{cursor_x}' >"$work/$row.during"
printf '18       MSG           215 12-22-26  12:14p\\r\\n' >"\${2#*>}"
EOF
    chmod 755 "$comspec"
    pane seg.ctl LOG:seg.log
    comspec=
    [[ $(cat "$work/$row.during" 2>/dev/null) == "3 0" ]] ||
        fail "cursor during the listing at $(cat "$work/$row.during" 2>/dev/null) (0-based), not 3 0"
    [[ $(sed -n 3p "$work/$row.text") == " Finished"* ]] || fail "the run did not finish"
}

for case in command_line_error banner no_message success cursor_during_listing; do
    before=$failures
    "$case"
    [[ $failures == "$before" ]] && echo "ok   $case"
done
((failures == 0)) || { echo "FAIL: $failures check(s) failed"; exit 1; }
echo "PASS: 5 screens on tmux"
