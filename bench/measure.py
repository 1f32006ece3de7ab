#!/usr/bin/env python3
"""Times commands side by side: each round runs PREPARE and then each command
once, in turn, so that a machine whose speed drifts slows them all alike.

  measure.py ROUNDS PREPARE NAME=COMMAND...

COMMAND is split on blanks and started through SPAWN (bench/spawn.c, built by
bench/run and named by the environment), without a shell, its output thrown away.
Prints one line per command: name, least and median wall seconds, and the
largest peak memory in KiB over the rounds.
"""
import os
import statistics
import sys
import subprocess

rounds, prepare = int(sys.argv[1]), sys.argv[2].split()
commands = [arg.split("=", 1) for arg in sys.argv[3:]]
spawn = os.environ["SPAWN"]


def run(argv, fine=("0",)):
    took, peak, status = subprocess.run([spawn] + argv, check=True, capture_output=True,
                                        text=True).stdout.split()
    if status not in fine:
        sys.exit(f"measure.py: {' '.join(argv)} ended with status {status}")
    return float(took), int(peak)


times = {name: [] for name, _ in commands}
peaks = {name: 0 for name, _ in commands}
for _ in range(rounds):
    for name, command in commands:
        run(prepare)
        # morvel-check warns of what a walk row is made of, a stray number: 3.
        took, peak = run(command.split(), ("0", "3") if name == "check" else ("0",))
        times[name].append(took)
        peaks[name] = max(peaks[name], peak)
for name, _ in commands:
    print(name, min(times[name]), statistics.median(times[name]), peaks[name], sep="\t")
