#!/usr/bin/env bash
# Runs stopped (SIGSTOP, as Ctrl-Z does) where another run's lock matters.
# A run stopped while it holds a lock: a later run that needs that lock
# waits at most 60 seconds, then ends on the fatal screen with nothing of its
# own changed; the stopped run, continued, finishes as it would have. The
# three locks (netmail folder, current folder, log) are tried at once,
# beside a chain of runs behind a stopped one, each of which waits 60 seconds
# in all, and runs on a log that none of them found, whose first run's entry
# fails: no other run's entry is lost.
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

require_morvel
require_existing_setup
require_command timeout coreutils

make_work
pids=()
stop_runs() {
    local pid
    for pid in "${pids[@]}"; do kill -CONT "$pid" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; done
}
on_exit stop_runs
build_shim || skip "$shim_reason, which stops the first run"

# A control file $work/$1/$2 naming the netmail folder $3, which gets the messages.
setup() {
    mkdir -p "$work/$1" "$3"
    sed "s|^MESSAGES [^\r]*|MESSAGES $3|" "$fixture/seg.ctl" >"$work/$1/$2"
    cp "$fixture/netmail/"*.msg "$3/"
}

# One lock: run A (folder $2, control file $3) stops at its first write of
# $4; run B (folder $5, control file $6, netmail folder $7) needs the lock
# that A holds. Both log to $work/$1.log.
one_lock() {
    local lock=$1 a=$2 actl=$3 name=$4 b=$5 bctl=$6 bnet=$7
    local out=$work/$lock log=$work/$lock.log
    # A sanitizer build wants its runtime first; the shim only wraps calls.
    (cd "$work/$a" && exec env LD_PRELOAD="$shimlib" FAULT_OP=stop-at-write FAULT_NAME="$name" \
        FAULT_FIRED="$out.fired" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$MORVEL" "$actl" "LOG:$log" >"$out.a" 2>&1) &
    local apid=$!
    pids+=("$apid")
    local i
    for ((i = 0; i < 100; i++)); do [[ -e $out.fired ]] && break; sleep 0.1; done
    [[ -e $out.fired ]] || { echo "FAIL [$lock]: the first run never stopped" >"$out.result"; return; }
    sleep 0.2
    tar -C "$bnet" -cf "$out.before" .
    cp "$log" "$out.logcopy"
    local start took
    start=$(date +%s)
    (cd "$work/$b" && timeout 90 "$MORVEL" "$bctl" "LOG:$log" >"$out.b" 2>&1)
    took=$(($(date +%s) - start))
    local problems=()
    ((took >= 59 && took <= 65)) || problems+=("the waiting run took $took s, not about 60")
    [[ $(head -n 1 "$out.b") == ' Waiting for another run, at most 60 s' ]] ||
        problems+=("the plain output does not begin with the wait")
    grep -q -x ' Waiting for another run (0 s)' "$out.b" || problems+=("no countdown ended on the status line")
    [[ $(tail -n 5 "$out.b") == "$(printf %s "$fatal_block" | tail -n 5)" ]] ||
        problems+=("the waiting run did not end on the fatal screen:$nl$(cat "$out.b")")
    cmp -s "$out.before" <(tar -C "$bnet" -cf - .) || problems+=("the waiting run's netmail folder changed")
    cmp -s "$out.logcopy" "$log" || problems+=("the log changed")
    kill -CONT "$apid"
    wait "$apid"
    [[ -z $(find "$work/$a" "$work/$b" -name x.lax) ]] || problems+=("x.lax left behind")
    [[ $(sed -n 3p "$out.a") == ' Finished' ]] ||
        problems+=("the stopped run, continued, did not finish:$nl$(cat "$out.a")")
    [[ $(tail -c 44 "$log" 2>/dev/null) == "$(printf 'Morvel created Y2K message without error\r\n\r\n')" ]] ||
        problems+=("the stopped run's entry is not the log's last")
    if ((${#problems[@]} > 0)); then
        printf "FAIL [$lock]: %s\n" "${problems[@]}" >"$out.result"
    else
        echo "ok   $lock" >"$out.result"
    fi
}

# Each log is there already, so that its name, found ignoring case, is this one.
for lock in netmail current log; do printf 'old entry\r\n' >"$work/$lock.log"; done
# netmail: A holds the shared netmail folder while it writes the new
# message; B lists it from a folder of its own.
setup netmail-a seg.ctl "$work/net"
setup netmail-b seg.ctl "$work/net"
one_lock netmail netmail-a seg.ctl '.morvel-*' netmail-b seg.ctl "$work/net" &
# current: A holds the current folder while it writes x.lax in it; B runs
# there on another netmail folder.
setup current a.ctl "$work/net-a"
setup current b.ctl "$work/net-b"
one_lock current current a.ctl x.lax current b.ctl "$work/net-b" &
# log: A holds the log while it writes its entry; B's own folders are free.
setup log-a seg.ctl "$work/net-log-a"
setup log-b seg.ctl "$work/net-log-b"
one_lock log log-a seg.ctl log.log log-b seg.ctl "$work/net-log-b" &

# Waits up to 10 s for process $1 to stop.
await_stop() {
    local i
    for ((i = 0; i < 100; i++)); do
        [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == T ]] && return 0
        sleep 0.1
    done
    return 1
}

# A chain: A stops while it holds the netmail folder; B, in a current folder
# that comes first in the lock order, holds that folder while it waits for
# the netmail folder; C, started 10 s later in B's folder, waits for B, then
# for A. Each ends within 60 s of its first wait.
chain() {
    local out=$work/chain d1=$work/chain-1 d2=$work/chain-2 here net
    mkdir -p "$d1" "$d2" "$work/chain-a"
    if (($(stat -c %i "$d1") < $(stat -c %i "$d2"))); then here=$d1 net=$d2; else here=$d2 net=$d1; fi
    setup chain-a seg.ctl "$net"
    sed "s|^MESSAGES [^\r]*|MESSAGES $net|" "$fixture/seg.ctl" >"$here/seg.ctl"
    (cd "$work/chain-a" && exec env LD_PRELOAD="$shimlib" FAULT_OP=stop-at-write FAULT_NAME='.morvel-*' \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$MORVEL" seg.ctl "LOG:$work/chain.log" >"$out.a" 2>&1) &
    local apid=$!
    pids+=("$apid")
    await_stop "$apid" || { echo "FAIL [chain]: the first run never stopped" >"$out.result"; return; }
    local start=$SECONDS problems=() took_b took_c
    (cd "$here" && timeout 150 "$MORVEL" seg.ctl "LOG:$work/chain.log" >"$out.b" 2>&1; echo $((SECONDS - start)) >"$out.took-b") &
    local bpid=$!
    sleep 10
    (cd "$here" && timeout 150 "$MORVEL" seg.ctl "LOG:$work/chain.log" >"$out.c" 2>&1; echo $((SECONDS - start - 10)) >"$out.took-c")
    wait "$bpid"
    took_b=$(cat "$out.took-b") took_c=$(cat "$out.took-c")
    ((took_b >= 59 && took_b <= 62)) || problems+=("B took $took_b s, not about 60")
    ((took_c >= 59 && took_c <= 62)) || problems+=("C took $took_c s from its first wait, not about 60")
    local run
    for run in b c; do
        [[ $(tail -n 5 "$out.$run") == "$(printf %s "$fatal_block" | tail -n 5)" ]] ||
            problems+=("run $run did not end on the fatal screen:$nl$(cat "$out.$run")")
    done
    kill -CONT "$apid"
    wait "$apid"
    [[ $(sed -n 3p "$out.a") == ' Finished' ]] || problems+=("the stopped run, continued, did not finish")
    [[ $(cat "$work/CHAIN.LOG") == 'Morvel created Y2K message without error'* ]] ||
        problems+=("the log holds more than the stopped run's entry")
    if ((${#problems[@]} > 0)); then
        printf "FAIL [chain]: %s\n" "${problems[@]}" >"$out.result"
    else
        echo "ok   chain" >"$out.result"
    fi
}

# A log that none of three runs found. A makes it and stops before its lock;
# B writes its entry in A's file; A, continued, takes the lock and stops at
# its entry, for which C waits; then A's flush fails. The log holds B's and
# C's entries, in the file it names.
log_race() {
    local out=$work/race log=$work/race.log
    setup race-a seg.ctl "$work/net-race-a"
    setup race-b seg.ctl "$work/net-race-b"
    setup race-c seg.ctl "$work/net-race-c"
    (cd "$work/race-a" && exec env LD_PRELOAD="$shimlib" FAULT_OP=stop-at-flock,stop-at-write,fsync \
        FAULT_NAME=RACE.LOG ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "$MORVEL" seg.ctl "LOG:$log" >"$out.a" 2>&1) &
    local apid=$!
    pids+=("$apid")
    local problems=()
    await_stop "$apid" || { echo "FAIL [race]: A never stopped at its lock" >"$out.result"; return; }
    (cd "$work/race-b" && timeout 20 "$MORVEL" seg.ctl "LOG:$log" >"$out.b" 2>&1)
    kill -CONT "$apid"
    await_stop "$apid" || { echo "FAIL [race]: A never stopped at its entry" >"$out.result"; return; }
    (cd "$work/race-c" && timeout 20 "$MORVEL" seg.ctl "LOG:$log" >"$out.c" 2>&1) &
    local cpid=$! i
    for ((i = 0; i < 100; i++)); do grep -q 'Waiting for another run' "$out.c" 2>/dev/null && break; sleep 0.1; done
    grep -q 'Waiting for another run' "$out.c" || problems+=("C never waited for A")
    kill -CONT "$apid"
    wait "$apid" "$cpid"
    [[ $(tail -n 5 "$out.a") == "$(printf %s "$fatal_block" | tail -n 5)" ]] ||
        problems+=("A, whose flush failed, did not end on the fatal screen:$nl$(cat "$out.a")")
    for run in b c; do
        [[ $(grep -v '^ Waiting for another run' "$out.$run" | sed -n 3p) == ' Finished' ]] ||
            problems+=("run $run did not finish:$nl$(cat "$out.$run")")
    done
    local entry='Morvel created Y2K message without error\r\n\r\n'
    # The command line comes in upper case, and so the new log is named.
    cmp -s "$work/RACE.LOG" <(printf "$entry$entry") ||
        problems+=("the log does not hold B's and C's entries: $(cat -A "$work/RACE.LOG" 2>&1)")
    if ((${#problems[@]} > 0)); then
        printf "FAIL [race]: %s\n" "${problems[@]}" >"$out.result"
    else
        echo "ok   race" >"$out.result"
    fi
}

chain &
log_race &
wait

failures=0
for lock in netmail current log chain race; do
    cat "$work/$lock.result" 2>/dev/null || echo "FAIL [$lock]: no result"
    grep -q '^ok' "$work/$lock.result" 2>/dev/null || failures=$((failures + 1))
done
((failures == 0)) || { echo "FAIL: $failures case(s)"; exit 1; }
echo "PASS: a stopped run holds up each lock for 60 s at most, a chain of runs 60 s in all, and no entry is lost"
