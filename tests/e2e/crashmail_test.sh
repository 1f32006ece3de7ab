#!/usr/bin/env bash
# A message rewritten by morvel must be exported by an independent tosser
# (Debian's crashmail) with the addresses, names, subject, file attach and
# flavour that the control file asked for. crashmail ignores the header's
# zone and point words, so the file's bytes are compared as well.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
require_command crashmail
require_command python3
require_morvel
[[ -d $FIXTURES/compiler ]] || { echo "FAIL: no fixtures at $FIXTURES"; exit 1; }

make_work

# name | fixture (compiler's netmail) | NETADDRESS | SUBMIT | outbound packet
# crashmail names outbound files by the node it sends to: crash to a point
# goes to its boss, other zones get out.<zone in hex>.
cases=(
    "plain|plain|2:442/0|2:24/0|out/00180000.out"
    "crash|crash|2:442/0|2:24/0 crash|out/00180000.cut"
    "hold|notifyself|2:442/0|2:24/0 Hold|out/00180000.hut"
    "crash_hold|hub|2:442/100|2:442/0 crash hold|out/01ba0000.hut"
    "interzone|interzone|2:442/0|1:1/0|out.001/00010000.out"
    "points|plain|2:442/100.7|2:24/0.3|out/00180000.pnt/00000003.out"
    "interzone_points|interzone|2:442/0.7|1:3634/12345.3 CRASH|out.001/0e323039.cut"
)

# Compares morvel's file with the bytes the header layout prescribes; the
# date stamp is checked against the clock, and printed for the next step.
read -r -d '' CHECK_FILE <<'PY'
import re, struct, sys, time
path, compiler, orig, dest, extra, t0, t1 = sys.argv[1:8]
got = open(path, 'rb').read()
subject = open(compiler, 'rb').read()[72:144].split(b'\0')[0]

def parts(a):
    zone, rest = a.split(':', 1)
    net, rest = rest.split('/', 1)
    node, _, point = rest.partition('.')
    return zone, net, node, point

oz, on, onode, op = parts(orig)
dz, dn, dnode, dp = parts(dest)
stamp = got[144:163]
h = bytearray(190)
h[0:6] = b'Morvel'
h[36:47] = b'Coordinator'
h[72:72 + len(subject)] = subject
h[144:163] = stamp
for off, v in ((166, dnode), (168, onode), (172, on), (174, dn), (178, oz)):
    struct.pack_into('<H', h, off, int(v))
struct.pack_into('<H', h, 186, 401 + int(extra))
want = bytes(h) + b'\r\n'
if op:
    want += b'\x01FMPT ' + op.encode() + b'\r\n'
if dp:
    want += b'\x01TOPT ' + dp.encode() + b'\r\n'
if dz != oz:
    want += b'\x01INTL ' + dest.encode() + b' ' + orig.encode() + b'\r\n'
want += b'\x01PID: Morvel Ver 0.1\xe1\r\n'

errors = []
if not re.fullmatch(rb'\d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d\d  \d\d:\d\d:\d\d', stamp):
    errors.append('DateTime %r is not "dd Mon yy  hh:mm:ss"' % stamp)
else:
    at = time.mktime(time.strptime(stamp.decode(), '%d %b %y  %H:%M:%S'))
    if not int(t0) - 1 <= at <= int(t1) + 1:
        errors.append('DateTime %r is not the time of the run' % stamp)
fields = [('fromUserName', 0, 36), ('toUserName', 36, 36), ('subject', 72, 72),
          ('DateTime', 144, 20), ('timesRead', 164, 2), ('destNode', 166, 2),
          ('origNode', 168, 2), ('cost', 170, 2), ('origNet', 172, 2),
          ('destNet', 174, 2), ('destZone', 176, 2), ('origZone', 178, 2),
          ('destPoint', 180, 2), ('origPoint', 182, 2), ('replyTo', 184, 2),
          ('Attribute', 186, 2), ('nextReply', 188, 2)]
for name, off, width in fields:
    g, w = got[off:off + width], want[off:off + width]
    if g != w:
        if width == 2 and len(g) == 2:
            g, w = hex(struct.unpack('<H', g)[0]), hex(struct.unpack('<H', w)[0])
        errors.append('%s at %d: got %s, want %s' % (name, off, g, w))
if got[190:] != want[190:]:
    errors.append('text after the header: got %r, want %r' % (got[190:], want[190:]))
for e in errors:
    print(e, file=sys.stderr)
print(stamp.decode())
sys.exit(1 if errors else 0)
PY

# The packet keeps the bits a mailer needs: Private and FileAttached.
read -r -d '' CHECK_PACKET <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
m = b[58:]
kind, attr = struct.unpack_from('<H', m, 0)[0], struct.unpack_from('<H', m, 10)[0]
to, frm, subj, text = m[34:].split(b'\0', 3)
errors = []
if kind != 2:
    errors.append('no packed message')
if attr & 0x11 != 0x11:
    errors.append('attribute %#x lacks Private or FileAttached' % attr)
if (frm, to) != (b'Morvel', b'Coordinator'):
    errors.append('names %r -> %r' % (frm, to))
if b'\x01PID: Morvel Ver 0.1\xe1\r' not in text:
    errors.append('no PID line in %r' % text)
for e in errors:
    print(e, file=sys.stderr)
sys.exit(1 if errors else 0)
PY

# Appends a title and the lines of a file to the caller's failures.
add_lines() {
    local line
    bad+=("$1")
    while IFS= read -r line; do bad+=("  $line"); done <"$2"
}

run_case() {
    local name=$1 fixture=$2 orig=$3 submit=$4 packet=$5
    local d=$work/$name dest=${submit%% *} flags extra=0 num t0 t1 rc stamp
    local bad=()
    flags=${submit#"$dest"}
    flags=${flags^^}
    [[ $flags == *CRASH* ]] && extra=$((extra + 2))
    [[ $flags == *HOLD* ]] && extra=$((extra + 512))

    mkdir -p "$d"/{netmail,in,out,tmp,pkt,bad}
    cp "$FIXTURES/compiler/$fixture/netmail/"*.msg "$d/netmail/"
    num=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["number"])' \
        "$FIXTURES/compiler/$fixture/expect.json")
    if [[ $num == 1 ]]; then # crashmail never exports message 1
        mv "$d/netmail/1.msg" "$d/netmail/4.msg"
        num=4
    fi
    cp "$d/netmail/$num.msg" "$d/compiler.msg"
    printf 'OUTFILE NET442\r\nNETADDRESS %s\r\nMASTER master\r\nMESSAGES netmail\r\nSUBMIT %s\r\n' \
        "$orig" "$submit" >"$d/seg.ctl"
    local before
    before=$(ls "$d/netmail")

    t0=$(date +%s)
    (cd "$d" && env -u COMSPEC timeout 30 "$MORVEL" seg.ctl LOG:seg.log \
        >screen.txt 2>stderr.txt </dev/null)
    rc=$?
    t1=$(date +%s)
    [[ $rc == 0 ]] || bad+=("morvel exit status $rc")
    [[ -s $d/stderr.txt ]] && bad+=("morvel wrote to stderr: $(head -c 200 "$d/stderr.txt")")
    grep -q ' Finished' "$d/screen.txt" || bad+=("no ' Finished' on morvel's screen")
    grep -qs 'Morvel created Y2K message without error' "$d"/[sS][eE][gG].[lL][oO][gG] ||
        bad+=("no success entry in the log")
    [[ $(ls "$d/netmail") == "$before" ]] ||
        bad+=("netmail folder changed names: $(ls "$d/netmail" | tr '\n' ' ')")
    local f
    for f in "$d/netmail/"*.msg; do
        [[ ${f##*/} == "$num.msg" ]] || cmp -s "$f" "$FIXTURES/compiler/$fixture/netmail/${f##*/}" ||
            bad+=("morvel changed ${f##*/}")
    done
    if [[ -f $d/netmail/$num.msg ]]; then
        cp "$d/netmail/$num.msg" "$d/morvel.msg"
        stamp=$(python3 -c "$CHECK_FILE" "$d/morvel.msg" "$d/compiler.msg" \
            "$orig" "$dest" "$extra" "$t0" "$t1" 2>"$d/check.err") ||
            add_lines "message bytes differ:" "$d/check.err"
    else
        report "$name" "$d" "${bad[@]}" "no netmail/$num.msg after morvel"
        return
    fi

    local aka=${orig%%.*} subject
    subject=$(python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1],"rb").read()[72:144].split(b"\0")[0])' \
        "$d/compiler.msg")
    cat >"$d/cm.prefs" <<EOF
SYSOP "Test"
LOGFILE "$d/cm.log"
LOGLEVEL 6
DUPEFILE "$d/dupes" 200
INBOUND "$d/in"
OUTBOUND "$d/out"
TEMPDIR "$d/tmp"
CREATEPKTDIR "$d/tmp"
PACKETDIR "$d/pkt"
STATSFILE "$d/stats"
ALLOWKILLSENT
NODIRECTATTACH
AKA $aka
ROUTE "*:*/*.*" "*:*/*.*" $aka
FILTER TYPE=NETMAIL
WRITELOG "READ|%f|%t|%s|%o|%d|%x|"
FILTER TYPE=NETMAIL and FILEATTACH
WRITELOG "READ FILEATTACH"
NETMAIL "NETMAIL" $aka MSG "$d/netmail"
AREA "BAD" $aka MSG "$d/bad"
EOF
    (cd "$d" && timeout 60 crashmail SETTINGS "$d/cm.prefs" SCAN >cm.out 2>&1)
    rc=$?
    [[ $rc == 0 ]] || bad+=("crashmail exit status $rc")

    local want="READ|Morvel|Coordinator|$subject|$orig|$dest|$stamp|" seen
    seen=$(grep -o 'READ|.*' "$d/cm.log" 2>/dev/null)
    [[ $seen == "$want" ]] || bad+=("crashmail read: ${seen:-nothing}" "want:          $want")
    grep -q 'READ FILEATTACH' "$d/cm.log" 2>/dev/null || bad+=("crashmail saw no file attach")
    [[ -e $d/netmail/$num.msg ]] && bad+=("crashmail left the Kill/Sent message in place")

    local letter=${packet: -3:1} outfiles flow
    [[ $letter == o ]] && letter=f
    flow=${packet%.*}.${letter}lo
    outfiles=$(cd "$d" && find out* -type f | sort | tr '\n' ' ')
    [[ $outfiles == "$(printf '%s\n' "$packet" "$flow" | sort | tr '\n' ' ')" ]] ||
        bad+=("outbound holds '$outfiles', want $packet and $flow")
    if [[ -f $d/$flow ]]; then
        [[ $(cat "$d/$flow") == "$subject" ]] ||
            bad+=("flow file lists '$(cat "$d/$flow")', want '$subject'")
    fi
    if [[ -f $d/$packet ]]; then
        python3 -c "$CHECK_PACKET" "$d/$packet" 2>"$d/check.err" ||
            add_lines "crashmail's packet:" "$d/check.err"
    fi
    report "$name" "$d" "${bad[@]}"
}

passed=0 failed=0
report() {
    local name=$1 d=$2
    shift 2
    if (($#)); then
        failed=$((failed + 1))
        echo "FAIL $name"
        printf '  %s\n' "$@"
        for f in screen.txt cm.log; do
            [[ -f $d/$f ]] && { echo "  --- $f"; sed 's/^/  | /' "$d/$f"; }
        done
    else
        passed=$((passed + 1))
        echo "ok   $name"
    fi
}

for c in "${cases[@]}"; do
    IFS='|' read -r name fixture orig submit packet <<<"$c"
    run_case "$name" "$fixture" "$orig" "$submit" "$packet"
done
echo "crashmail: $passed passed, $failed failed"
((failed == 0))
