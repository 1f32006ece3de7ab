#!/usr/bin/env bash
# The zip for Windows users as one gets it: unpacked into a fresh folder
# (its name holds a blank), demo.cmd run through wine's cmd rewrites the
# example's message on the Finished screen; the zip holds what README.txt
# lists and nothing else; both programs are stripped and carry the version
# and a manifest; the texts have CR LF line ends; the manual pages are the
# ones written for Windows.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
MORVEL=${MORVEL:-$here/../../build-windows/morvel.exe}
version=$(sed -n 's/^project(morvel VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
ZIP=${MORVEL_ZIP:-$(dirname "$MORVEL")/morvel-$version-win64.zip}

. "$here/require.sh"
require_command wine "wine wine64"
require_command python3
[[ -n $version ]] || { echo "FAIL: no version in CMakeLists.txt"; exit 1; }
[[ -f $ZIP ]] || { echo "FAIL: no zip at $ZIP (the windows-zip target makes it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected="README.txt
demo.cmd
example/N442.CTL
example/logs/net442.log
example/netmail/1.msg
example/netmail/3.msg
example/netmail/5.msg
example/outbound/NET442.359
morvel-check.exe
morvel-check.html
morvel.exe
morvel.html"
names=$(python3 -c 'import sys, zipfile; print("\n".join(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if not n.endswith("/"))))' "$ZIP")
[[ $names == "$expected" ]] || fail "the zip holds other files: $(diff <(echo "$expected") <(echo "$names") | grep '^[<>]' | tr '\n' ' ')"

unpacked="$work/Morvel $version"
python3 -m zipfile -e "$ZIP" "$unpacked" || fail "the zip does not unpack"
cmp -s <(cd "$here/../../example/setup" && find . -type f -exec md5sum {} + | sort -k2) \
    <(cd "$unpacked/example" && find . -type f -exec md5sum {} + | sort -k2) ||
    fail "example\\ is not the example setup byte for byte"

# Stripped (no COFF symbols, no debug sections), and in the resources a
# version block and a manifest that asks for no elevation.
pe_check() {
    python3 - "$1" "$version" <<'PY'
import struct, sys
path, version = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
pe = struct.unpack_from("<I", data, 0x3C)[0]
assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
_, sections, _, symbols_at, symbols, optional_size = struct.unpack_from("<HHIIIH", data, pe + 4)
problems = []
if symbols_at or symbols:
    problems.append(f"{symbols} COFF symbols: not stripped")
optional = pe + 24
table = optional + optional_size
spans, rsrc_rva = [], struct.unpack_from("<I", data, optional + 112 + 2 * 8)[0]
for i in range(sections):
    name, _, rva, size, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
    name = name.rstrip(b"\0").decode("latin-1")
    if name.startswith((".debug", "/")):
        problems.append(f"section {name}: not stripped")
    spans.append((rva, size, raw))
def at(rva):
    for start, size, raw in spans:
        if start <= rva < start + size:
            return raw + rva - start
    raise SystemExit(f"{path}: RVA {rva:#x} in no section")
base = at(rsrc_rva)
def entries(offset):
    named, ids = struct.unpack_from("<HH", data, base + offset + 12)
    for i in range(named + ids):
        yield struct.unpack_from("<II", data, base + offset + 16 + 8 * i)
resources = {}
for kind, sub in entries(0):
    for _, lang_dir in entries(sub & 0x7FFFFFFF):
        for _, leaf in entries(lang_dir & 0x7FFFFFFF):
            rva, size = struct.unpack_from("<II", data, base + leaf)
            resources.setdefault(kind, data[at(rva):at(rva) + size])
info = resources.get(16)
if not info:
    problems.append("no version resource")
else:
    parts = [int(p) for p in version.split(".")] + [0, 0, 0]
    fixed = info.find(struct.pack("<I", 0xFEEF04BD))
    ms, ls = struct.unpack_from("<II", info, fixed + 8) if fixed >= 0 else (None, None)
    if (ms, ls) != (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]):
        problems.append(f"fixed file version {ms}.{ls}, not {version}")
    for key in ("FileVersion", "ProductVersion"):
        wanted = (key + "\0").encode("utf-16-le")
        at_key = info.find(wanted)
        if at_key < 0:
            problems.append(f"no {key} string")
            continue
        text = info[at_key + len(wanted):].lstrip(b"\0").decode("utf-16-le", "replace").split("\0")[0]
        if text != version:
            problems.append(f"{key} is {text!r}, not {version}")
manifest = resources.get(24, b"")
if b'level="asInvoker"' not in manifest:
    problems.append("no manifest asking to run as the invoker")
for p in problems:
    print(f"{path.rsplit('/', 1)[-1]}: {p}")
sys.exit(1 if problems else 0)
PY
}
for program in morvel.exe morvel-check.exe; do
    out=$(pe_check "$unpacked/$program") || fail "$out"
done

for text in README.txt demo.cmd; do
    python3 -c 'import sys, re; b = open(sys.argv[1], "rb").read(); sys.exit(0 if b.count(b"\n") > 10 and not re.search(rb"[^\r]\n|\r[^\n]", b) else 1)' \
        "$unpacked/$text" || fail "$text has not CR LF line ends throughout"
done
head -1 "$unpacked/README.txt" | grep -q "Morvel $version for 64-bit Windows" || fail "README.txt names another version"
grep -q "<title>MORVEL(1)</title>" "$unpacked/morvel.html" || fail "morvel.html is not the manual page"
grep -q "<title>MORVEL-CHECK(1)</title>" "$unpacked/morvel-check.html" || fail "morvel-check.html is not the manual page"
# The pages written for Windows, not Linux's: cmd's batch files, drive letters.
for page in morvel morvel-check; do
    grep -q 'C:\\MORVEL\\morvel' "$unpacked/$page.html" || fail "$page.html shows no Windows path"
    grep -q '/home/fido' "$unpacked/$page.html" && fail "$page.html holds Linux paths"
done
grep -q '%ERRORLEVEL%' "$unpacked/morvel.html" || fail "morvel.html does not tell a batch file about %ERRORLEVEL%"
grep -q 'find &quot;Morvel created Y2K message without error&quot;' "$unpacked/morvel.html" ||
    fail "morvel.html does not show how a batch file tells a failed run"

# demo.cmd from another folder, the way a double-click starts it.
demo=$unpacked/demo
for round in 1 2; do
    (cd "$work" && wine cmd /c "$(winepath -w "$unpacked/demo.cmd" 2>/dev/null)" </dev/null >"$work/demo.$round.txt" 2>&1)
    status=$?
    ((status == 0)) || fail "round $round: demo.cmd ended with status $status"
    [[ $(head -c 6 "$demo/netmail/3.msg" 2>/dev/null) == Morvel ]] || fail "round $round: demo\\netmail\\3.msg not rewritten"
    grep -q '^ Finished' "$work/demo.$round.txt" || fail "round $round: the run did not end on Finished"
    grep -q 'FATAL' "$work/demo.$round.txt" && fail "round $round: a fatal screen"
    grep -q '^A run would rewrite message 3 ' "$work/demo.$round.txt" || fail "round $round: no verdict of morvel-check"
    [[ $(grep -c 'without error' "$demo/logs/net442.log" 2>/dev/null) == 2 ]] ||
        fail "round $round: the demo's log has not the example's entry and one more"
done
cmp -s "$unpacked/example/netmail/3.msg" "$here/../../example/setup/netmail/3.msg" || fail "demo.cmd changed the example itself"
tail -3 "$work/demo.2.txt" | grep -q 'run demo.cmd again' || fail "demo.cmd does not end on where the setup is"

# A folder it did not make is left alone.
mkdir "$work/mine"
echo keep >"$work/mine/letter.txt"
(cd "$work" && wine cmd /c "$(winepath -w "$unpacked/demo.cmd" 2>/dev/null)" "$(winepath -w "$work/mine" 2>/dev/null)" </dev/null >"$work/mine.txt" 2>&1)
(($? != 0)) || fail "demo.cmd went on in a folder it did not make"
[[ $(cat "$work/mine/letter.txt" 2>/dev/null) == keep && ! -e $work/mine/N442.CTL ]] || fail "demo.cmd touched a folder it did not make"

if ((failures > 0)); then
    cat "$work/demo.1.txt"
    echo "$failures failed"
    exit 1
fi
echo "morvel-$version-win64.zip unpacks, its demo.cmd rewrites the example's message under wine, its programs are stripped and versioned"
