#!/usr/bin/env bash
# A cross build (arm64, armhf, s390x) under qemu-user beside the x86-64 Linux
# build: the same bytes on the compiler's six setups, and on a netmail folder
# with a file written after 2038. With the clock past 2038 (libfaketime in the
# host's qemu process answers the program's clock calls), the date stamp says so.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL_LINUX=${MORVEL_LINUX:-$here/../../build/morvel}
FIXTURES=${FIXTURES:-$here/../fixtures}
read -ra emulator <<<"${MORVEL_EMULATOR:-}"

. "$here/require.sh"
((${#emulator[@]})) || { echo "FAIL: MORVEL_EMULATOR names no emulator"; exit 1; }
require_command "${emulator[0]}" qemu-user
require_command python3
require_morvel
[[ -x $MORVEL_LINUX ]] || { echo "FAIL: no x86-64 morvel at $MORVEL_LINUX"; exit 1; }
require_existing_setup
faketime=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
[[ -f $faketime ]] || skip "no $faketime (Debian package libfaketime)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$here/compare.sh"

compare_setups "${emulator[@]}" "$MORVEL"

# A 32-bit stat fails on this file's time, and the run with it.
late=$work/late
cp -a "$fixture" "$late"
touch -d '2040-03-05 14:30:00' "$late/netmail/3.msg"
compare_run late "$late" "${emulator[@]}" "$MORVEL"

# qemu's own -U keeps the host's preload away from the guest's loader.
clock=$work/clock
cp -a "$fixture" "$clock"
(cd "$clock" && LD_PRELOAD=$faketime FAKETIME='@2040-03-05 12:34:56' TZ=UTC \
    "${emulator[0]}" -U LD_PRELOAD -U FAKETIME "${emulator[@]:1}" "$MORVEL" seg.ctl LOG:seg.log \
    >screen.txt </dev/null)
stamp=$(dd if="$clock/netmail/18.msg" bs=1 skip=144 count=19 2>/dev/null)
[[ $stamp == "05 Mar 40  12:3"[45]:[0-9][0-9] ]] || fail "the date stamp at 2040-03-05 12:34:56 UTC is '$stamp'"

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "$MORVEL under ${emulator[0]} matches the x86-64 build on seven setups and stamps 2040"
