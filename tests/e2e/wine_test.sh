#!/usr/bin/env bash
# morvel.exe under wine beside the Linux build, on copies of each compiler
# setup: the same message (but for the date stamp), the same log entry, the
# same screen dump. And a compiler message numbered 17 is found although
# wine sets COMSPEC, whose DIR would put the date where the scan reads numbers.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL=${MORVEL:-$here/../../build-windows/morvel.exe}
MORVEL_LINUX=${MORVEL_LINUX:-$here/../../build/morvel}
FIXTURES=${FIXTURES:-$here/../fixtures}

. "$here/require.sh"
require_command wine "wine wine64"
require_command python3
[[ -f $MORVEL ]] || { echo "FAIL: no morvel.exe at $MORVEL"; exit 1; }
[[ -x $MORVEL_LINUX ]] || { echo "FAIL: no Linux morvel at $MORVEL_LINUX"; exit 1; }
[[ -d $FIXTURES/compiler ]] || { echo "FAIL: no fixtures at $FIXTURES"; exit 1; }

work=$(mktemp -d)
trap 'tmux -S "$work/tmux.sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

. "$here/compare.sh"
compare_setups wine "$MORVEL"

wine cmd /c set COMSPEC </dev/null 2>/dev/null | grep -qi '^COMSPEC=.*cmd.exe' ||
    fail "wine no longer sets COMSPEC: the case below shows nothing"
seventeen=$work/seventeen
cp -r "$FIXTURES/compiler/plain" "$seventeen"
mv "$seventeen/netmail/1.msg" "$seventeen/netmail/17.msg"
cp "$FIXTURES/compiler/existing/netmail/3.msg" "$seventeen/netmail/3.msg"
(cd "$seventeen" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
[[ $(head -c 6 "$seventeen/netmail/17.msg") == Morvel ]] || fail "message 17 not found under wine"
grep -q "without error" "$seventeen/SEG.LOG" || fail "no success entry for message 17"
[[ ! -e $seventeen/x.lax ]] || fail "x.lax left behind"

# Windows starts no interpreter, so a folder name that one would read as
# more than a name is only a name: morvel-check says what the run does, and
# speaks of no COMSPEC.
MORVEL_CHECK=${MORVEL_CHECK:-$(dirname "$MORVEL")/morvel-check.exe}
ampersand=$work/ampersand
cp -r "$FIXTURES/compiler/plain" "$ampersand"
mv "$ampersand/netmail" "$ampersand/mail&news"
sed -i 's/^MESSAGES .*/MESSAGES mail\&news\r/' "$ampersand/seg.ctl"
(cd "$ampersand" && wine "$MORVEL_CHECK" seg.ctl LOG:seg.log >check.txt </dev/null)
check_status=$?
(cd "$ampersand" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
[[ $(head -c 6 "$ampersand/mail&news/1.msg") == Morvel ]] || fail "mail&news: morvel.exe did not rewrite"
# 3: it finishes, with warnings (message 1, a segment file of the compiler's machine).
((check_status == 3)) || fail "mail&news: morvel-check.exe exits $check_status, the run rewrote"
grep -q "would rewrite message 1" "$ampersand/check.txt" || fail "mail&news: morvel-check.exe names no rewrite"
! grep -qi "COMSPEC" "$ampersand/check.txt" || fail "mail&news: morvel-check.exe speaks of COMSPEC"

# The command tail comes from the wide command line as code page 437: a name
# outside ASCII reaches the file system as it was typed, and no wildcard is
# expanded on the way (the C runtime's globbing stays off).
tails=$work/tails
cp -r "$FIXTURES/compiler/plain" "$tails"
mv "$tails/seg.ctl" "$tails/sä.ctl"
(cd "$tails" && wine "$MORVEL" 'sä.ctl' 'LOG:lög.log' >screen.txt </dev/null)
[[ $(head -c 6 "$tails/netmail/1.msg") == Morvel ]] || fail "sä.ctl not read under wine"
grep -q "without error" "$tails/LöG.LOG" 2>/dev/null || fail "no entry in LöG.LOG"
cp "$FIXTURES/compiler/plain/netmail/1.msg" "$tails/netmail/1.msg"
(cd "$tails" && wine "$MORVEL" 's*.ctl' 'LOG:glob.log' >screen.txt </dev/null)
status=$?
((status == 0)) || fail "the fatal screen's exit status is $status under wine"
grep -q "FATAL ERROR" "$tails/screen.txt" || fail "s*.ctl was expanded, not refused"
cmp -s "$tails/netmail/1.msg" "$FIXTURES/compiler/plain/netmail/1.msg" || fail "s*.ctl changed the message"

# A current folder whose name code page 437 cannot spell is still the one
# the relative paths start from.
russian=$work/Иван
cp -r "$FIXTURES/compiler/plain" "$russian"
(cd "$russian" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
[[ $(head -c 6 "$russian/netmail/1.msg") == Morvel ]] || fail "no rewrite in a folder named Иван"
grep -q "without error" "$russian/SEG.LOG" 2>/dev/null || fail "no log entry in a folder named Иван"

# On a console (wine makes one of a terminal) the screen is drawn cell by
# cell: tmux at 80x25 must read the same rows, the same alert colours and the
# cursor in the same place as from the Linux build on a terminal.
if command -v tmux >/dev/null 2>&1; then
    socket=$work/tmux.sock
    # Runs a binary in a fresh 80x25 pane of folder $1 and keeps what the pane shows.
    pane() {
        local dir=$1 name=$2
        shift 2
        tmux -S "$socket" -f /dev/null new-session -d -s "$name" -x 80 -y 25 -c "$dir" \
            -e TERM=xterm-256color -e LANG=C.UTF-8 -e WINEPREFIX="${WINEPREFIX:-}" \
            -e WINEDEBUG=-all -e WINEDLLOVERRIDES="mscoree,mshtml=" \
            "$* </dev/null; tmux -S '$socket' wait-for -S '$name'; exec sleep 300"
        timeout 60 tmux -S "$socket" wait-for "$name" || fail "$name: the run did not end"
        tmux -S "$socket" capture-pane -p -t "$name" >"$work/$name.text"
        tmux -S "$socket" capture-pane -p -e -N -t "$name" >"$work/$name.colours"
        tmux -S "$socket" display -p -t "$name" '#{cursor_y} #{cursor_x}' >"$work/$name.cursor"
        tmux -S "$socket" kill-session -t "$name"
    }
    for case in existing missing; do
        for side in linux windows; do
            dir=$work/console.$case.$side
            if [[ $case == existing ]]; then cp -r "$FIXTURES/compiler/existing" "$dir"; else mkdir -p "$dir"; fi
            control=$([[ $case == existing ]] && echo seg.ctl || echo none.ctl)
            if [[ $side == linux ]]; then
                pane "$dir" "$case-$side" "'$MORVEL_LINUX'" "$control" LOG:seg.log
            else
                pane "$dir" "$case-$side" wine "'$MORVEL'" "$control" LOG:seg.log
            fi
        done
        cmp -s "$work/$case-linux.text" "$work/$case-windows.text" ||
            fail "$case: the console shows other rows than the Linux terminal"
        cmp -s "$work/$case-linux.cursor" "$work/$case-windows.cursor" ||
            fail "$case: the cursor is elsewhere than on the Linux terminal"
    done
    grep -q "Finished" "$work/existing-windows.text" || fail "the console showed no final screen"
    out=$(python3 "$here/tmux_cells.py" "$work/missing-windows.colours" <<<"2|1| Unable to locate ctl file NONE.CTL|93|41") ||
        fail "the alert's colours on the console: $out"
    tmux -S "$socket" kill-server 2>/dev/null
elif [[ -n ${CI_REQUIRE_ALL:-} && ${CI_REQUIRE_ALL} != 0 ]]; then
    fail "tmux is not installed (Debian package tmux)"
else
    echo "SKIP (console part): tmux is not installed (Debian package tmux)"
fi

# Static: the program needs no DLL but the system's own.
objdump=x86_64-w64-mingw32-objdump
if command -v $objdump >/dev/null 2>&1; then
    imports=$($objdump -p "$MORVEL" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    for dll in $imports; do
        case $dll in
            kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | shell32.dll | ntdll.dll | bcrypt.dll) ;;
            *) fail "morvel.exe imports $dll" ;;
        esac
    done
else
    fail "$objdump is needed (Debian package binutils-mingw-w64-x86-64)"
fi

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "morvel.exe under wine matches the Linux build on six setups and finds message 17"
