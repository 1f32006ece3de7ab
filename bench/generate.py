#!/usr/bin/env python3
"""Writes a coordinator setup for bench/run.

  generate.py SETUP list SIZE   SIZE stored messages with lower-case names, numbers
                                from 1 up with 5% of them missing; the compiler's
                                message lies 1,000 numbers below the highest
  generate.py SETUP walk TOP    the compiler's message at 2, someone else's at 1 and
                                at TOP: TOP - 3 missing numbers between

SETUP gets seg.ctl, netmail/, compiler.orig and a restore script that puts the
compiler's message back and empties the log. Prints the compiler's number, then
the highest number.
"""
import os
import random
import struct
import sys

setup, kind, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
rnd = random.Random(f"{kind}{size}")
os.makedirs(f"{setup}/netmail")


def header(frm, to, subj, date, words):
    h = bytearray(190)
    for off, width, text in ((0, 36, frm), (36, 36, to), (72, 72, subj), (144, 20, date)):
        b = text.encode("cp437")[: width - 1]
        h[off : off + len(b)] = b
    struct.pack_into("<13H", h, 164, *words)
    return bytes(h)


def date():
    return "%02d %s %02d  %02d:%02d:%02d" % (
        rnd.randint(1, 28),
        rnd.choice("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()),
        rnd.randint(0, 26),
        rnd.randrange(24),
        rnd.randrange(60),
        rnd.randrange(60),
    )


PEOPLE = ["Karin Beispiel", "Peter Probe", "Hans Muster", "Ulla Ufer", "Bernd Brot", "Sysop"]
PROGS = [("GoldED+ 1.1.5", "--- GoldED+/LNX 1.1.5"), ("msged 6.3", "--- msged/LNX 6.3"),
         ("hpt 1.9.0-cur", None), ("AreaFix hpt 1.9.0", None)]
SUBJECTS = ["Node application", "Re: Hub 100 segment", "Nodelist change", "Re: your link",
            "Routing question", "AreaFix report", "Poll failed", "Re: new point"]
WORDS = "please add my node to the list the mailer answers at night only thanks".split()


def other():
    node = rnd.randint(1, 400)
    prog, tear = rnd.choice(PROGS)
    frm = "AreaFix" if prog.startswith("AreaFix") else rnd.choice(PEOPLE)
    kl = [f"\x01MSGID: 2:442/{node} {rnd.getrandbits(32):08x}", f"\x01PID: {prog}"]
    if tear is None:  # came in through the tosser
        kl.insert(0, f"\x01INTL 2:442/0 2:442/{node}")
        kl += [f"\x01Via 2:442/{node} @2026{rnd.randint(101, 1231):04d}.1200 hpt/lnx 1.9.0"]
    body = [" ".join(rnd.choices(WORDS, k=rnd.randint(3, 12))) for _ in range(rnd.randint(2, 30))]
    text = "\r".join(kl + ["Hello,", ""] + body + ["", tear or "", ""]) + "\0"
    words = (0, 0, node, 0, 442, 442, 2, 2, 0, 0, 0, 0x0101, 0)
    return header(frm, "Hans Muster", rnd.choice(SUBJECTS), date(), words) + text.encode("cp437")


def compiler():
    words = (0, 0, 0, 0, 442, 24, 2, 2, 0, 0, 0, 0x0191, 0)
    h = header("MakeNL 3.5.1", "Coordinator", "outbound/NET442.359", date(), words)
    return h + f"\x01MSGID: 2:442/0 {rnd.getrandbits(32):08x}\r\n\0".encode()


if kind == "list":
    numbers, number = [], 0
    while len(numbers) < size:
        number += 1
        if rnd.random() >= 0.05:
            numbers.append(number)
    top = numbers[-1]
    mine = max(1, top - 1000)
    others = [n for n in numbers if n != mine]
    if len(others) == len(numbers):  # the compiler's number was a gap: it takes another's place
        others.pop(len(others) // 2)
else:
    # Above someone else's 1, which tossers keep for themselves.
    mine, top = 2, max(size, 3)
    others = [1, top]

pool = [other() for _ in range(min(len(others), 2000))]
rnd.shuffle(others)  # creation order shapes the folder order
for i, num in enumerate(others):
    fd = os.open(f"{setup}/netmail/{num}.msg", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    os.write(fd, pool[i % len(pool)])
    os.close(fd)
msg = compiler()
for path in (f"{setup}/netmail/{mine}.msg", f"{setup}/compiler.orig"):
    with open(path, "wb") as f:
        f.write(msg)
with open(f"{setup}/seg.ctl", "wb") as f:
    f.write(b"OUTFILE NET442\r\nNETADDRESS 2:442/0\r\nMASTER master\r\n"
            b"MESSAGES netmail\r\nSUBMIT 2:24/0\r\n")
# The segment the subject names, so that the check has nothing to warn of.
os.makedirs(f"{setup}/outbound")
with open(f"{setup}/outbound/NET442.359", "wb") as f:
    f.write(b";A segment\r\n")
with open(f"{setup}/restore", "w") as f:
    f.write(f"#!/bin/sh\ncp compiler.orig netmail/{mine}.msg && : > seg.log\n")
os.chmod(f"{setup}/restore", 0o755)
print(mine, top)
