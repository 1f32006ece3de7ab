#!/usr/bin/env bash
# The submission leaves the coordinator's node and reaches the hub's, through
# Debian's crashmail and binkd on 127.0.0.1: morvel, crashmail SCAN and one
# call of binkd on one side; binkd answering and crashmail TOSS on the other.
# The hub must hold Morvel's message with the control file's addresses, the
# segment byte for byte, in the flavour asked; the coordinator keeps nothing
# queued. The configurations are the templates in delivery/, which
# docs/SENDING.md quotes: the page is checked to hold each one whole.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"
templates=$here/delivery
page=$here/../../docs/SENDING.md

PATH=$PATH:/usr/sbin # binkd's home, off a user's PATH
require_command crashmail
require_command binkd
require_morvel
[[ -x $MORVEL_CHECK ]] || { echo "FAIL: no morvel-check binary at $MORVEL_CHECK"; exit 1; }
[[ -d $FIXTURES/compiler ]] || { echo "FAIL: no fixtures at $FIXTURES"; exit 1; }

make_work
server= # the one binkd answering at a time
stop_server() { [[ -z $server ]] || stop_daemon "$server"; }
on_exit stop_server

# name | setup | netaddress line | submit line (empty: the setup's own)
rows=(
    "plain|plain||"
    "crash|crash||"
    "interzone|interzone||"
    "existing|existing||"
    "notifyself|notifyself||"
    "points|plain|2:442/0.5|2:24/0.3"
    "hold|plain||2:24/0 hold"
    # SUBMIT without a zone: morvel ends on the fatal screen and leaves the
    # compiler's message as it was. The row delivers that message, as the
    # tosser would after such a run, with the zone taken from NETADDRESS as
    # the compiler takes it.
    "hub|hub||"
    # The segment missing at the subject's path: the message goes, the file
    # cannot. This row must fail on the segment alone.
    "no_segment|plain||"
)

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() {
    failed=$((failed + 1))
    echo "FAIL $1"
    shift
    printf '  %s\n' "$@"
}

# The page must quote every template whole, so the two cannot drift.
check_page() {
    local t text line missing=()
    [[ -f $page ]] || { fail docs "no $page"; return; }
    text=$(<"$page")
    for t in "$templates"/*; do
        [[ $text == *"$(<"$t")"* ]] && continue
        line=
        while IFS= read -r line; do
            grep -qxF -- "$line" "$page" || break
            line=
        done <"$t"
        missing+=("${t##*/}${line:+, from the line: $line}")
    done
    if ((${#missing[@]})); then
        fail docs "docs/SENDING.md does not quote these templates whole:" "${missing[@]}"
    else
        pass "docs (docs/SENDING.md quotes every template whole)"
    fi
}

# render TEMPLATE OUT NAME=VALUE...
render() {
    local template=$1 out=$2 kv args=()
    shift 2
    for kv; do args+=(-e "s|{${kv%%=*}}|${kv#*=}|g"); done
    sed "${args[@]}" "$template" >"$out"
    if grep -q '{[A-Z_]*}' "$out"; then
        echo "FAIL: $out keeps a placeholder: $(grep -o '{[A-Z_]*}' "$out" | head -1)"
        exit 1
    fi
}

# Our own child, not yet waited for: its PID cannot have been reused.
stop_daemon() {
    local pid=$1 i
    kill "$pid" 2>/dev/null
    for ((i = 0; i < 250; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [[ $pid == "$server" ]] && server=
    return 0
}

# start_server CONFIG LOG PORT: binkd answering; its PID in $server. False
# when it does not listen within five seconds: binkd gives up on a port in use.
start_server() {
    local cfg=$1 log=$2 port=$3 i
    binkd -s "$cfg" >"$log.out" 2>&1 </dev/null &
    server=$!
    for ((i = 0; i < 250; i++)); do
        grep -qs "listen on 127.0.0.1:$port" "$log" && return 0
        kill -0 "$server" 2>/dev/null || break
        sleep 0.02
    done
    stop_daemon "$server"
    return 1
}

# msg_fields FILE: from|to|subject|date|attribute of an FTS-0001 message.
msg_fields() {
    local at out=
    for at in 0:36 36:36 72:72 144:20; do
        out+=$(dd if="$1" bs=1 skip="${at%:*}" count="${at#*:}" status=none | tr '\0' '\n' | head -n 1)'|'
    done
    printf '%s%#06x\n' "$out" "$(od -An -tu2 -j186 -N2 "$1")"
}

# The INTL, FMPT and TOPT lines of a message's text, in order.
address_kludges() {
    tail -c +191 "$1" | tr '\r\0' '\n\n' | grep -a $'^\x01\(INTL\|FMPT\|TOPT\) ' | tr -d '\001' | tr '\n' ';'
}

# The control file's value for KEYWORD, without its comment.
ctl_value() {
    sed -n "s/;.*//; s/^[ \t]*$1[ \t]\+//Ip" "$2" | sed 's/[ \t]*$//' | tail -1
}

# run_row NAME SETUP NETADDRESS SUBMIT: the failures in $bad.
run_row() {
    local name=$1 fixture=$2 set_na=$3 set_submit=$4
    local d=$work/$name
    local C=$d/coordinator H=$d/hub
    local setup=$C/mnl/$fixture src=$FIXTURES/compiler/$fixture
    bad=()
    mkdir -p "$C"/{outbound,inbound,inbound-unsecure,inbound-temp,log,crashmail/{tmp,pkt,bad}} \
        "$H"/{outbound,inbound,inbound-unsecure,inbound-temp,log,netmail,crashmail/{tmp,pkt,bad}} \
        "$setup"
    cp -r "$src/." "$setup/"
    [[ -n $set_na ]] && sed -i "s|^netaddress .*|netaddress $set_na|I" "$setup/compiler.ctl"
    [[ -n $set_submit ]] && sed -i "s|^submit .*|submit $set_submit|I" "$setup/compiler.ctl"

    local num n
    num=$(sed -n 's/.*"number": *\([0-9]*\).*/\1/p' "$src/expect.json")
    if [[ $num == 1 ]]; then # crashmail never exports message 1: all up by one
        for n in $(ls "$setup/netmail" | sed -n 's/^\([0-9]*\)\.msg$/\1/p' | sort -rn); do
            mv "$setup/netmail/$n.msg" "$setup/netmail/$((n + 1)).msg"
        done
        num=2
    fi
    local compiler=$d/compiler.msg subject segment file
    cp "$setup/netmail/$num.msg" "$compiler"
    IFS='|' read -r _ _ subject _ _ <<<"$(msg_fields "$compiler")"
    [[ $subject == /fido/* ]] || { bad+=("subject '$subject' is not under /fido"); return; }
    file=${subject##*/}
    segment=$C${subject#/fido}
    mkdir -p "${segment%/*}"
    { printf ';S Net 442 segment\r\n'; head -c 4096 /dev/urandom; } >"$segment"
    cp "$segment" "$d/segment"
    [[ $name == no_segment ]] && rm "$segment"

    local na submit flags flavour
    na=$(ctl_value netaddress "$setup/compiler.ctl")
    submit=$(ctl_value submit "$setup/compiler.ctl")
    flags=${submit#* }
    [[ $flags == "$submit" ]] && flags=
    submit=${submit%% *}
    [[ $submit == *:* ]] || submit=${na%%:*}:$submit
    flags=${flags^^}
    flavour=normal
    [[ $flags == *CRASH* ]] && flavour=crash
    [[ $flags == *HOLD* ]] && flavour=hold

    # morvel-check first, as the page's batch does; then morvel. It exits 3:
    # the run finishes, and the subject's /fido/ path is not on this machine,
    # which only binkd's ftrans maps.
    local rc want_check=3 from=Morvel
    [[ $name == hub ]] && want_check=1 from=$(msg_fields "$compiler" | cut -d '|' -f 1)
    (cd "$setup" && env -u COMSPEC timeout 30 "$MORVEL_CHECK" compiler.ctl LOG:seg.log \
        >"$d/check.txt" 2>&1 </dev/null)
    rc=$?
    [[ $rc == "$want_check" ]] || bad+=("morvel-check exit status $rc, want $want_check")
    [[ $name == hub ]] || tr -s ' \n' ' ' <"$d/check.txt" | grep -q "NET442.359, which does not exist" ||
        bad+=("morvel-check does not name the subject's file as missing here")
    (cd "$setup" && env -u COMSPEC timeout 30 "$MORVEL" compiler.ctl LOG:seg.log \
        >"$d/screen.txt" 2>&1 </dev/null)
    if [[ $name == hub ]]; then
        grep -q 'FATAL ERROR' "$d/screen.txt" || bad+=("no fatal screen on a SUBMIT without a zone")
        cmp -s "$compiler" "$setup/netmail/$num.msg" || bad+=("morvel changed the compiler's message")
    else
        grep -q ' Finished' "$d/screen.txt" || bad+=("no ' Finished' on morvel's screen")
        grep -qs 'Morvel created Y2K message without error' "$setup"/[sS][eE][gG].[lL][oO][gG] ||
            bad+=("no success entry in the log")
    fi
    local date
    cp "$setup/netmail/$num.msg" "$d/sent.msg"
    IFS='|' read -r _ _ _ date _ <<<"$(msg_fields "$d/sent.msg")"

    local coordinator_port hub_port vars tries
    # Only the answering side's port is bound: a taken one is tried again.
    for ((tries = 0; tries < 5; tries++)); do
        coordinator_port=$((20000 + RANDOM % 12000)) hub_port=$((20000 + RANDOM % 12000))
        vars=(NETADDRESS="$na" SUBMIT="$submit" NETADDRESS_ZONE="${na%%:*}" SUBMIT_ZONE="${submit%%:*}"
            MESSAGES="$setup/netmail" COORDINATOR_HOST=127.0.0.1 COORDINATOR_PORT="$coordinator_port"
            HUB_HOST=127.0.0.1 HUB_PORT="$hub_port" PASSWORD=submit442)
        render "$templates/coordinator.crashmail.prefs" "$C/crashmail.prefs" FIDO="$C" "${vars[@]}"
        render "$templates/coordinator.binkd.cfg" "$C/binkd.cfg" FIDO="$C" "${vars[@]}"
        render "$templates/hub.crashmail.prefs" "$H/crashmail.prefs" FIDO="$H" "${vars[@]}"
        render "$templates/hub.binkd.cfg" "$H/binkd.cfg" FIDO="$H" "${vars[@]}"
        if [[ $flavour == hold ]]; then
            start_server "$C/binkd.cfg" "$C/log/binkd.log" "$coordinator_port" && break
        else
            start_server "$H/binkd.cfg" "$H/log/binkd.log" "$hub_port" && break
        fi
    done
    ((tries < 5)) || { bad+=("binkd did not listen in five tries"); return; }

    (cd "$setup" && timeout 30 crashmail SETTINGS "$C/crashmail.prefs" SCAN >"$d/scan.out" 2>&1 </dev/null)
    rc=$?
    [[ $rc == 0 ]] || bad+=("crashmail SCAN exit status $rc")
    [[ -e $setup/netmail/$num.msg ]] && bad+=("the coordinator's message $num.msg is still there")
    local queued letter=o
    [[ $flavour == crash ]] && letter=c
    [[ $flavour == hold ]] && letter=h
    mapfile -t queued < <(cd "$C" && find outbound* -type f -name '*.?ut')
    [[ ${#queued[@]} == 1 && ${queued[0]} == *.${letter}ut ]] ||
        bad+=("outbound holds packets '${queued[*]}', want one .${letter}ut ($flavour)")
    local flow
    flow=$(cd "$C" && find outbound* -type f -name "*.${letter/o/f}lo" -exec cat {} +)
    [[ $flow == "$subject" ]] || bad+=("the flow files list '$flow', want '$subject'")

    if [[ $flavour == hold ]]; then
        # A calling binkd leaves hold mail alone: the hub has to poll.
        timeout 20 binkd -p "$C/binkd.cfg" >"$d/call.out" 2>&1 </dev/null
        [[ $(cd "$C" && find outbound* -type f -name '*.hut') ]] ||
            bad+=("binkd calling out sent the hold mail")
        timeout 20 binkd -p -P "$na" "$H/binkd.cfg" >"$d/poll.out" 2>&1 </dev/null
        rc=$?
        [[ $rc == 0 ]] || bad+=("the hub's polling binkd exit status $rc")
    else
        timeout 20 binkd -p "$C/binkd.cfg" >"$d/call.out" 2>&1 </dev/null
        rc=$?
        [[ $rc == 0 ]] || bad+=("the coordinator's calling binkd exit status $rc")
    fi
    stop_daemon "$server"

    local left
    left=$(cd "$C" && find outbound* -type f | tr '\n' ' ')
    [[ -z $left ]] || bad+=("the coordinator's outbound still holds $left")

    (cd "$H" && timeout 30 crashmail SETTINGS "$H/crashmail.prefs" TOSS >"$d/toss.out" 2>&1 </dev/null)
    rc=$?
    [[ $rc == 0 ]] || bad+=("crashmail TOSS exit status $rc")
    local want seen
    want="TOSSED|$from|Coordinator|$file|$na|$submit|$date|"
    seen=$(grep -o 'TOSSED|.*' "$H/log/crashmail.log" 2>/dev/null)
    [[ $seen == "$want" ]] || bad+=("the hub's crashmail read: ${seen:-nothing}" "want:                     $want")
    local stored f
    mapfile -t stored < <(cd "$H/netmail" && ls)
    if [[ ${#stored[@]} != 1 ]]; then
        bad+=("the hub's netmail holds ${#stored[@]} messages, want 1")
    else
        local sfrom sto ssubject sattr
        IFS='|' read -r sfrom sto ssubject _ sattr <<<"$(msg_fields "$H/netmail/${stored[0]}")"
        [[ "$sfrom|$sto|$ssubject" == "$from|Coordinator|$file" ]] ||
            bad+=("the hub stored '$sfrom' to '$sto', subject '$ssubject'")
        local bits=$((sattr & 0x0212)) want_bits=$((0x0010))
        [[ $flavour == crash ]] && want_bits=$((0x0012))
        [[ $flavour == hold ]] && want_bits=$((0x0210))
        ((bits == want_bits)) ||
            bad+=("the hub's message has attribute $sattr, want file-attached and $flavour")
        # crashmail's FORCEINTL would put an INTL of its own first.
        local got_kludges want_kludges
        got_kludges=$(address_kludges "$H/netmail/${stored[0]}")
        want_kludges=$(address_kludges "$d/sent.msg")
        [[ $got_kludges == "$want_kludges" ]] ||
            bad+=("the hub's address kludges '$got_kludges', want '$want_kludges'")
    fi
    if [[ -f $H/inbound/$file ]]; then
        cmp -s "$d/segment" "$H/inbound/$file" || bad+=("the hub's $file differs from the segment")
    else
        bad+=("the hub's inbound has no $file")
    fi
    for f in "$H"/inbound-unsecure/*; do
        [[ -e $f ]] && bad+=("unsecure inbound holds ${f##*/}")
    done
}

show_logs() {
    local d=$work/$1 f
    for f in screen.txt scan.out coordinator/log/binkd.log hub/log/binkd.log hub/log/crashmail.log; do
        [[ -f $d/$f ]] && { echo "  --- $f"; tail -n 25 "$d/$f" | sed 's/^/  | /'; }
    done
}

check_page
start=$SECONDS
for row in "${rows[@]}"; do
    IFS='|' read -r name fixture na submit <<<"$row"
    run_row "$name" "$fixture" "$na" "$submit"
    if [[ $name == no_segment ]]; then
        if [[ ${#bad[@]} == 1 && ${bad[0]} == "the hub's inbound has no NET442.359" ]]; then
            pass "$name (failed as it should: ${bad[0]})"
        else
            fail "$name" "want the one failure: the hub's inbound has no NET442.359" "got:" "${bad[@]}"
            show_logs "$name"
        fi
    elif ((${#bad[@]})); then
        fail "$name" "${bad[@]}"
        show_logs "$name"
    else
        pass "$name"
    fi
done
echo "delivery: $passed passed, $failed failed ($((SECONDS - start)) s)"
((failed == 0))
