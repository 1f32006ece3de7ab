#!/usr/bin/env bash
# What only Windows has, under wine: device names and a folder the user
# cannot write, where morvel-check.exe must say what morvel.exe does; a log
# that other programs keep open; a setup on a share; a folder named in the
# ANSI code page; a hidden, system message; runs at once with their locks.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL=${MORVEL:-$here/../../build-windows/morvel.exe}
MORVEL_CHECK=${MORVEL_CHECK:-$(dirname "$MORVEL")/morvel-check.exe}
FIXTURES=${FIXTURES:-$here/../fixtures}

. "$here/require.sh"
require_command wine "wine wine64"
require_command x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
[[ -f $MORVEL && -f $MORVEL_CHECK ]] || { echo "FAIL: no morvel.exe and morvel-check.exe beside $MORVEL"; exit 1; }
prefix=${WINEPREFIX:-$HOME/.wine}
share=morvel-$$

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    [[ -n ${holder_in:-} ]] && exec {holder_in}>&-
    rm -f "$prefix/dosdevices/unc/hub/$share"
    if [[ -d $work/nobody/wine ]]; then
        as_nobody wineserver -k >/dev/null 2>&1
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        env HOME="$work/nobody" WINEPREFIX="$work/nobody/wine" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

# setup NAME: a fresh copy of the plain setup, its message 1 to rewrite.
setup() { cp -r "$FIXTURES/compiler/plain" "$work/$1"; }
rewritten() { [[ $(head -c 6 "$1") == Morvel ]]; }

# agree NAME LOG EXPECTED: morvel-check.exe and morvel.exe on one log path;
# EXPECTED is "rewrite" (exit 3, the run ends on Finished, with the plain
# setup's warnings: message 1, a segment file of the compiler's machine) or "fatal".
agree() {
    local name=$1 log=$2 expected=$3 status
    setup "$name"
    (cd "$work/$name" && wine "$MORVEL_CHECK" seg.ctl "LOG:$log" >check.txt </dev/null)
    status=$?
    (cd "$work/$name" && wine "$MORVEL" seg.ctl "LOG:$log" >screen.txt </dev/null)
    grep -q "look up" "$work/$name/check.txt" && fail "$name: morvel-check.exe failed a lookup"
    if [[ $expected == rewrite ]]; then
        ((status == 3)) || fail "$name: morvel-check.exe exits $status"
        grep -q "Finished" "$work/$name/screen.txt" || fail "$name: the run did not end on Finished"
    else
        ((status == 1)) || fail "$name: morvel-check.exe exits $status, the run fails"
        grep -q "FATAL ERROR" "$work/$name/screen.txt" || fail "$name: the run did not fail"
    fi
}
agree log-nul NUL rewrite
agree log-nul-txt nul.txt rewrite
agree log-con CON fatal
agree log-prn-txt PRN.TXT fatal

# A current folder this user cannot write, as a user with no rights on it:
# the listing file cannot be made there.
if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null 2>&1; then
    echo "SKIP (unwritable folder): it needs root and setpriv (Debian package util-linux) to run as nobody"
else
    mkdir -p "$work/nobody"
    cp "$MORVEL" "$MORVEL_CHECK" "$work/nobody/"
    chown -R 65534:65534 "$work/nobody"
    setup locked
    chmod -R a+rwX "$work/locked/netmail"
    chmod a+rw "$work/locked/seg.ctl"
    log='Z:'${work//\//\\}'\nobody\seg.log'
    as_nobody wineboot -i >/dev/null 2>&1 </dev/null
    (cd "$work/locked" && as_nobody wine "$work/nobody/morvel-check.exe" seg.ctl "LOG:$log" >"$work/nobody/check.txt" </dev/null)
    status=$?
    (cd "$work/locked" && as_nobody wine "$work/nobody/morvel.exe" seg.ctl "LOG:$log" >"$work/nobody/screen.txt" </dev/null)
    grep -q "FATAL ERROR" "$work/nobody/screen.txt" || fail "unwritable folder: the run did not fail"
    ((status == 1)) || fail "unwritable folder: morvel-check.exe exits $status, the run fails"
    # The verdict's rows, joined back: the run's own failure, at the listing file.
    verdict=$(tr -d '\r' <"$work/nobody/check.txt" | awk -v RS= 'END { gsub(/\n +/, " "); print }')
    [[ $verdict == 'A run would fail: the fatal screen, under "Reading Config files": create '*'x.lax: '* ]] ||
        fail "unwritable folder: morvel-check.exe does not name the listing file: $verdict"
fi

# A log that a viewer reads and another program appends to, through the C
# runtime, while the run writes its entry.
x86_64-w64-mingw32-gcc-posix -O1 -o "$work/holder.exe" "$here/wine_holder.c" || fail "the holder does not build"
setup held
printf 'earlier\r\n' >"$work/held/SEG.LOG"
coproc holder { cd "$work/held" && exec wine "$work/holder.exe" SEG.LOG 2>/dev/null; }
holder_in=${holder[1]}
read -r -t 60 ready <&"${holder[0]}"
[[ ${ready:-} == holding* ]] || fail "the holder did not open the log"
(cd "$work/held" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
grep -q "Finished" "$work/held/screen.txt" || fail "held log: the run did not end on Finished"
grep -q "without error" "$work/held/SEG.LOG" || fail "held log: no whole entry"
head -c 9 "$work/held/SEG.LOG" | cmp -s - <(printf 'earlier\r\n') || fail "held log: the earlier entry is gone"
exec {holder_in}>&-
holder_in=
wait "$holder_PID" 2>/dev/null

# A setup reached as \\server\share\..., which wine maps through its unc
# folder (the server is not "server", whose VER would show the banner).
setup shared
mkdir -p "$prefix/dosdevices/unc/hub" "$work/elsewhere"
ln -s "$work/shared" "$prefix/dosdevices/unc/hub/$share"
printf 'MESSAGES \\\\hub\\%s\\netmail\r\n' "$share" >>"$work/shared/seg.ctl"
sed -i '/^MESSAGES netmail/d' "$work/shared/seg.ctl"
(cd "$work/elsewhere" && wine "$MORVEL" "\\\\hub\\$share\\seg.ctl" "LOG:\\\\hub\\$share\\seg.log" >screen.txt </dev/null)
rewritten "$work/shared/netmail/1.msg" || fail "share: message 1 not rewritten"
grep -q "without error" "$work/shared/SEG.LOG" 2>/dev/null || fail "share: no log entry on the share"

# A folder named with a byte of the ANSI code page (cp1252 in wine's default
# locale), the control file written in that code page.
setup ansi
mv "$work/ansi/netmail" "$work/ansi/Netzpost-ä"
sed -i 's/^MESSAGES .*/MESSAGES Netzpost-\xe4\r/' "$work/ansi/seg.ctl"
(cd "$work/ansi" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
rewritten "$work/ansi/Netzpost-ä/1.msg" || fail "ANSI: Netzpost-ä\\1.msg not rewritten"

# A hidden, system message stays so (wine's attrib takes one at a time).
setup attributes
(cd "$work/attributes" && wine attrib +h 'netmail\1.msg' && wine attrib +s 'netmail\1.msg') >/dev/null 2>&1 </dev/null
(cd "$work/attributes" && wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
rewritten "$work/attributes/netmail/1.msg" || fail "attributes: message 1 not rewritten"
shown=$(cd "$work/attributes" && wine attrib 'netmail\1.msg' </dev/null 2>/dev/null | cut -c1-11)
[[ $shown == *S* && $shown == *H* ]] || fail "attributes: the rewritten message shows \"$shown\", not hidden and system"

# A hundred runs, ten at once, on one setup and one log: every entry whole,
# no lock file anywhere, nothing left in the setup.
lock_files() { find "$prefix/drive_c" "$work" -iname 'morvel-*' 2>/dev/null | sort; }
locks_before=$(lock_files)
setup hundred
for batch in {1..10}; do
    for run in {1..10}; do
        (cd "$work/hundred" && wine "$MORVEL" seg.ctl LOG:seg.log >"screen.$batch.$run" </dev/null) &
    done
    wait
done
# One rewrites the message; the others find none: two lines and four.
created=$(grep -c "^Morvel created" "$work/hundred/SEG.LOG")
fatal=$(grep -c "^ Morvel FATAL ERROR" "$work/hundred/SEG.LOG")
lines=$(wc -l <"$work/hundred/SEG.LOG")
((created == 1 && fatal == 99 && lines == 2 + 4 * 99)) ||
    fail "a hundred runs: $created rewrites, $fatal failures and $lines lines in the log"
for screen in "$work"/hundred/screen.*; do
    grep -q "Finished\|Unable to locate any MNL" "$screen" || fail "a hundred runs: $(basename "$screen") shows $(wc -c <"$screen") bytes: $(head -c 300 "$screen")"
done
rewritten "$work/hundred/netmail/1.msg" || fail "a hundred runs: message 1 not rewritten"
leftover=$(comm -13 <(echo "$locks_before") <(lock_files) | head -3)
[[ -z $leftover ]] || fail "a hundred runs: lock files left: $leftover"
others=$(cd "$work/hundred" && find . -type f ! -name 'screen.*' | sort | tr '\n' ' ')
[[ $others == "./SEG.LOG ./compiler.ctl ./expect.json ./netmail/1.msg ./seg.ctl " ]] ||
    fail "a hundred runs: the setup holds $others"

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "morvel-check.exe agrees with morvel.exe on device names and an unwritable folder; held logs, shares, ANSI names, attributes and a hundred runs hold"
