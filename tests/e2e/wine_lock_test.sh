#!/usr/bin/env bash
# A folder's lock under wine, against another user (uid 65534, in a prefix of
# its own): a stranger's pipe under the old lock's name and a lock file one
# planted hold up no run; a stranger cannot open a run's lock file to lock it;
# another user's lock is waited for until it goes; a folder that this user
# cannot change is gone through without its lock, ending as the Linux build's.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL=${MORVEL:-$here/../../build-windows/morvel.exe}
MORVEL_LINUX=${MORVEL_LINUX:-$here/../../build/morvel}
FIXTURES=${FIXTURES:-$here/../fixtures}

. "$here/require.sh"
require_command wine "wine wine64"
require_command x86_64-w64-mingw32-gcc-posix gcc-mingw-w64-x86-64-posix
require_command setpriv util-linux
[[ $(id -u) == 0 ]] || skip "it runs as uid 65534 beside root, which only root can"
[[ -f $MORVEL ]] || { echo "FAIL: no morvel.exe at $MORVEL"; exit 1; }
[[ -x $MORVEL_LINUX ]] || { echo "FAIL: no Linux morvel at $MORVEL_LINUX"; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
holders=()
cleanup() {
    local fd
    for fd in "${holders[@]}"; do exec {fd}>&- 2>/dev/null; done
    [[ -d $work/nobody/wine ]] && as_nobody wineserver -k >/dev/null 2>&1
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
# The path as wine's Z: drive names it.
windows() { printf 'Z:%s' "${1//\//\\}"; }
setup() { cp -r "$FIXTURES/compiler/plain" "$work/$1"; }
rewritten() { [[ $(head -c 6 "$1") == Morvel ]]; }

seconds_since() { echo $(((${EPOCHREALTIME/./} - ${1/./}) / 1000000)); }

# hold NAME COMMAND...: the holder started in the background, until let_go
# NAME closes its input; false when it does not say that it holds its files.
hold() {
    local name=$1 fd pid
    shift
    mkfifo "$work/$name.in"
    apart "$@" <"$work/$name.in" >"$work/$name.out" 2>/dev/null &
    pid=$!
    exec {fd}>"$work/$name.in"
    holders+=("$fd")
    printf -v "${name}_in" %s "$fd"
    printf -v "${name}_pid" %s "$pid"
    for _ in {1..600}; do
        grep -q '^holding' "$work/$name.out" && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
# What is started in the background keeps no holder's input open, or that
# holder would never see it close: in a shell of its own.
apart() {
    local fd
    for fd in "${holders[@]}"; do exec {fd}>&-; done
    "$@"
}
let_go() {
    local in=${1}_in pid=${1}_pid
    local fd=${!in} kept=() held
    exec {fd}>&-
    for held in "${holders[@]}"; do [[ $held == "$fd" ]] || kept+=("$held"); done
    holders=("${kept[@]}")
    wait "${!pid}" 2>/dev/null
}

mkdir -p "$work/nobody/wine"
cp "$MORVEL" "$MORVEL_LINUX" "$work/nobody/"
x86_64-w64-mingw32-gcc-posix -O1 -o "$work/nobody/holder.exe" "$here/wine_holder.c" ||
    { echo "FAIL: the holder does not build"; exit 1; }
chown -R 65534:65534 "$work/nobody"
# Its server started now, and kept a minute past its last program, so that
# it holds no holder's input; killed at the end.
as_nobody wineserver -p60 >/dev/null 2>&1 </dev/null
as_nobody wineboot -i >/dev/null 2>&1 </dev/null
holder=$work/nobody/holder.exe

# A stranger who may change the netmail folder plants a lock file there and
# keeps it open; one who may only read the current folder cannot. Both
# folders' old pipes are made by the stranger, and again by another program
# of root's: wine keeps a server per user, whose pipes no other user sees. A
# run as root finishes at once.
setup strangers
chmod a+rwx "$work/strangers/netmail"
netmail=$(windows "$work/strangers/netmail")
here_folder=$(windows "$work/strangers")
as_nobody wine "$holder" plant "$here_folder\\.morvel.lock" </dev/null >/dev/null 2>&1 &&
    fail "a stranger made a lock file in a folder it may only read"
hold stranger as_nobody wine "$holder" pipe "$netmail" pipe "$here_folder" \
    plant "$netmail\\.morvel.lock" || fail "the stranger holds nothing"
hold squatter wine "$holder" pipe "$netmail" pipe "$here_folder" || fail "root's program made no pipe"
start=$EPOCHREALTIME
(cd "$work/strangers" && apart wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null)
took=$(seconds_since "$start")
grep -q "Finished" "$work/strangers/screen.txt" || fail "strangers: the run did not end on Finished"
((took < 20)) || fail "strangers: the run took $took s"
rewritten "$work/strangers/netmail/1.msg" || fail "strangers: message 1 not rewritten"
let_go stranger
let_go squatter

# Root holds the log, so that a run of its own waits there with its folders'
# lock files made: the stranger can open neither, not even to read and lock it.
setup owned
printf 'earlier\r\n' >"$work/owned/SEG.LOG"
chmod a+rx "$work/owned" && chmod a+rwx "$work/owned/netmail"
hold log wine "$holder" grab "$(windows "$work/owned/SEG.LOG")" || fail "root does not hold the log"
(cd "$work/owned" && apart wine "$MORVEL" seg.ctl LOG:seg.log >screen.txt </dev/null) &
run=$!
for _ in {1..100}; do
    [[ -e $work/owned/netmail/.morvel.lock ]] && break
    sleep 0.1
done
[[ -e $work/owned/netmail/.morvel.lock ]] || fail "owned: the run made no lock file in the netmail folder"
for lock in "$work/owned/netmail/.morvel.lock" "$work/owned/.morvel.lock"; do
    (apart as_nobody wine "$holder" grab "$(windows "$lock")" </dev/null >/dev/null 2>&1) &&
        fail "owned: the stranger locked $lock"
done
let_go log
wait "$run"
grep -q "Finished" "$work/owned/screen.txt" || fail "owned: the run did not end on Finished"
leftover=$(find "$work/owned" -name '.morvel.lock')
[[ -z $leftover ]] || fail "owned: left behind: $leftover"

# Root's lock, which the other user cannot open: its run waits until the file
# goes, and finishes then.
setup waits
chmod -R a+rwX "$work/waits"
hold owner wine "$holder" lock "$(windows "$work/waits/netmail")\\.morvel.lock" ||
    fail "root does not hold the lock"
(cd "$work/waits" && apart as_nobody wine "$work/nobody/morvel.exe" seg.ctl LOG:seg.log >screen.txt </dev/null) &
run=$!
sleep 4
kill -0 "$run" 2>/dev/null || fail "waits: the run did not wait for root's lock"
start=$EPOCHREALTIME
let_go owner
wait "$run"
took=$(seconds_since "$start")
grep -q "Finished" "$work/waits/screen.txt" || fail "waits: the run did not end on Finished"
((took < 20)) || fail "waits: the run went on $took s after the lock was let go"
rewritten "$work/waits/netmail/1.msg" || fail "waits: message 1 not rewritten"
leftover=$(find "$work/waits" -name '.morvel.lock')
[[ -z $leftover ]] || fail "waits: left behind: $leftover"

# A netmail folder that the other user cannot change: no lock file to be
# made, the run goes on without one and ends at once as the Linux build's.
for side in linux windows; do
    setup "readonly.$side"
    chmod a+rwx "$work/readonly.$side"
done
(cd "$work/readonly.linux" && as_nobody "$work/nobody/morvel" seg.ctl LOG:seg.log >screen.txt </dev/null)
start=$EPOCHREALTIME
(cd "$work/readonly.windows" && as_nobody wine "$work/nobody/morvel.exe" seg.ctl LOG:seg.log >screen.txt </dev/null)
took=$(seconds_since "$start")
((took < 20)) || fail "read-only netmail: the run took $took s"
cmp -s "$work/readonly.linux/screen.txt" "$work/readonly.windows/screen.txt" ||
    fail "read-only netmail: the screen differs from the Linux build's: $(tr -d '\a' <"$work/readonly.windows/screen.txt" | grep -v '^$' | head -3)"
cmp -s "$work/readonly.windows/netmail/1.msg" "$FIXTURES/compiler/plain/netmail/1.msg" ||
    fail "read-only netmail: message 1 changed"

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "a stranger's pipe and lock file hold up no run, nor can it lock a run's; another user's lock is waited for; an unchangeable folder goes unlocked"
