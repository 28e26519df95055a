#!/usr/bin/env python3
"""Measures a value prompt whose standard input never pauses: hexpage at its prompt with
`yes ''` on standard input, which brings blank lines as fast as they are read, against dd
reading the same in blocks of the size hexpage reads, for a few seconds each. Prints the
processor time each spends per MiB read, their ratio, and how soon Esc at the terminal
leaves the prompt meanwhile. Run it after the release build:

    cmake --workflow --preset release && python3 bench/promptInput.py [PROGRAM]

PROGRAM is the hexpage to measure, build/release/hexpage unless given."""

import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # leaves the source tree as it was
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ptySession import Session  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEXPAGE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(REPOSITORY, "build", "release", "hexpage")

MEBIBYTE = 1 << 20
ROUNDS = 3
SECONDS = 3.0
BLOCK = 4096  # what hexpage reads of standard input at a time
CPU_TARGET = 2.0
ESC_TARGET = 0.5

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def usage(pid):
    """Processor seconds spent and bytes read so far."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime and stime
    with open(f"/proc/{pid}/io") as io:
        read = next(int(line.split()[1]) for line in io if line.startswith("rchar:"))
    return ticks / CLOCK_TICKS, read


def secondsPerMebibyte(pid):
    """Processor time per MiB read by pid over SECONDS."""
    cpuBefore, readBefore = usage(pid)
    time.sleep(SECONDS)
    cpuAfter, readAfter = usage(pid)
    return (cpuAfter - cpuBefore) / max(readAfter - readBefore, 1) * MEBIBYTE, (readAfter - readBefore) / SECONDS


def hexpageUnder(shell):
    """The hexpage the shell started for the pipeline's last command."""
    with open(f"/proc/{shell}/task/{shell}/children") as children:
        for child in children.read().split():
            with open(f"/proc/{child}/comm") as comm:
                if comm.read().strip() == "hexpage":
                    return int(child)
    raise RuntimeError("no hexpage")


def promptShown(session):
    """The value prompt waits on the input line, the cursor after it."""
    lines, cursor = session.screen.screen()
    return lines[20] == "  Value:" and cursor == (20, 9)


def promptLeft(session):
    """The prompt is gone and the cursor waits at the start of the input line."""
    lines, cursor = session.screen.screen()
    return lines[20] == "" and cursor == (20, 2)


def measureHexpage(path):
    session = Session(["/bin/sh", "-c", "yes '' | exec " + shlex.quote(HEXPAGE) + " " + shlex.quote(path)])
    try:
        session.waitUntil(lambda: promptLeft(session))
        session.send(b"e", quiet=0.3)
        session.waitUntil(lambda: promptShown(session))
        perMebibyte, rate = secondsPerMebibyte(hexpageUnder(session.pid))
        # Esc at the terminal, while the pipe still brings lines.
        sentAt = time.perf_counter()
        os.write(session.fd, b"\x1b")
        leftAt = session.waitUntil(lambda: promptLeft(session), timeout=10)
        return perMebibyte, rate, leftAt - sentAt
    finally:
        session.finish(b"\x1b")


def measureDd():
    yes = subprocess.Popen(["yes", ""], stdout=subprocess.PIPE)
    dd = subprocess.Popen(["dd", f"bs={BLOCK}", "of=/dev/null"], stdin=yes.stdout, stderr=subprocess.DEVNULL)
    yes.stdout.close()
    try:
        perMebibyte, rate = secondsPerMebibyte(dd.pid)
    finally:
        dd.kill()
        yes.kill()
        dd.wait()
        yes.wait()
    return perMebibyte, rate


def main():
    if not os.access(HEXPAGE, os.X_OK):
        sys.exit(f"{HEXPAGE} is missing: build it first (cmake --workflow --preset release)")
    ours, peer, escapes, ourRates, peerRates = [], [], [], [], []
    with tempfile.TemporaryDirectory(prefix="hexpage-bench-") as folder:
        path = os.path.join(folder, "small.bin")
        with open(path, "wb") as file:
            file.write(bytes(range(256)) * 4)
        for number in range(ROUNDS):
            print(f"Round {number + 1} of {ROUNDS} ...", flush=True)
            perMebibyte, rate, escape = measureHexpage(path)
            ours.append(perMebibyte)
            ourRates.append(rate)
            escapes.append(escape)
            perMebibyte, rate = measureDd()
            peer.append(perMebibyte)
            peerRates.append(rate)

    ratio = statistics.median(ours) / statistics.median(peer)
    escape = statistics.median(escapes)
    print(f"\n{ROUNDS} rounds of {SECONDS:g} s each; median (lowest-highest).\n")
    print("| Measurement | hexpage | Peer | Ratio | Target | |")
    print("|---|---|---|---|---|---|")

    def spread(values, scale, unit):
        return f"{statistics.median(values) * scale:.2f} {unit} ({min(values) * scale:.2f}-{max(values) * scale:.2f})"

    print(f"| Processor time per MiB of yes '' at the prompt | {spread(ours, 1000, 'ms')} | "
          f"dd bs={BLOCK}: {spread(peer, 1000, 'ms')} | {ratio:.2f}x | <= {CPU_TARGET:g}x | "
          f"{'met' if ratio <= CPU_TARGET else 'NOT MET'} |")
    print(f"| Read meanwhile | {spread(ourRates, 1 / MEBIBYTE, 'MiB/s')} | "
          f"dd bs={BLOCK}: {spread(peerRates, 1 / MEBIBYTE, 'MiB/s')} | - | - | - |")
    print(f"| Esc to the prompt left, with yes '' on standard input | {spread(escapes, 1000, 'ms')} | - | - | "
          f"<= {ESC_TARGET * 1000:g} ms | {'met' if escape <= ESC_TARGET else 'NOT MET'} |")


if __name__ == "__main__":
    main()
