#!/usr/bin/env python3
"""Measures hexpage against dd, reading and writing a large file, and against hexedit and
the terminal's own floor, taking a burst of arrow keys, side by side in one run, and
prints medians and ratios. Run it after the release build:

    cmake --workflow --preset release && python3 bench/run.py [PROGRAM]

PROGRAM is the hexpage to measure, build/release/hexpage unless given (an older build,
say, for figures from before a change). It makes its own files (a 1 GiB file, a copy of
it, and a 1 MiB file) and builds the floor program in a temporary folder, and removes
them."""

import os
import re
import shutil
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
LARGE_SIZE = 1 << 30
KEYS_FILE_SIZE = MEBIBYTE
ROUNDS = 5
BURST_KEYS = 30000
TURNS_PER_KEY = 2  # the prefix byte's turn and the code's

LOAD_TARGET = 3.0
MEMORY_MARGIN_TARGET = 4 * MEBIBYTE
SAVE_TARGET = 1.2
KEYS_TARGET = 10.0
FLOOR_SHARE_TARGET = 0.5

# What hexpage sends at the end of every turn: the input line cleared, the cursor left on it.
INPUT_LINE = b"\x1b[21;3H" + b" " * 30 + b"\x1b[21;3H"
STATUS_LINE = re.compile(rb"\x1b\[19;3HPage: \d+")
# The highlight: the cursor colour, then the move to its cell.
HIGHLIGHT = re.compile(rb"\x1b\[0;32;44m\x1b\[(\d+);(\d+)H")

# The terminal's own floor: a program that takes the same keys from the terminal and
# writes the same bytes hexpage wrote for them, in step with the keys it has read, one
# read and one write at a time, and does nothing else. Arguments: the first screen's
# bytes, the burst's output, the length of the burst.
FLOOR_SOURCE = r"""
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static char* slurp(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    if (!file || fseek(file, 0, SEEK_END) != 0) exit(2);
    *size = ftell(file);
    rewind(file);
    char* bytes = malloc(*size + 1);
    if (!bytes || fread(bytes, 1, *size, file) != (size_t)*size) exit(2);
    fclose(file);
    return bytes;
}

static void writeAll(const char* bytes, long size) {
    while (size > 0) {
        ssize_t count = write(1, bytes, size);
        if (count <= 0) exit(3);
        bytes += count;
        size -= count;
    }
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    long screenSize, outputSize;
    char* screen = slurp(argv[1], &screenSize);
    char* output = slurp(argv[2], &outputSize);
    long long keys = atoll(argv[3]), taken = 0, sent = 0;
    struct termios original, raw;
    tcgetattr(0, &original);
    raw = original;
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST | ONLCR;
    tcsetattr(0, TCSANOW, &raw);
    writeAll(screen, screenSize);
    char input[4096];
    while (taken < keys) {
        ssize_t count = read(0, input, sizeof input);
        if (count <= 0) return 3;
        taken += count;
        long long due = outputSize * taken / keys;
        writeAll(output + sent, due - sent);
        sent = due;
    }
    while (read(0, input, 1) == 1 && input[0] != 27) {
    }
    tcsetattr(0, TCSANOW, &original);
    return 0;
}
"""

# A terminal in its normal cursor mode sends CSI arrows; the peer switches it to
# application mode, where the same keys arrive as SS3.
HEXPAGE_KEYS = {"right": b"\x1b[C", "left": b"\x1b[D", "pageUp": b"\x1b[5~"}
HEXEDIT_KEYS = {"right": b"\x1bOC", "left": b"\x1bOD"}
HEXEDIT_ENVIRONMENT = {"TERM": "xterm"}


def burstOf(keys):
    """BURST_KEYS arrows that leave the cursor two steps right of where it was."""
    return (keys["right"] + keys["left"]) * (BURST_KEYS // 2 - 1) + keys["right"] * 2


def ensureHexedit():
    if shutil.which("hexedit"):
        return
    prefix = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(prefix + ["apt-get", "update", "-qq"], check=True)
    subprocess.run(prefix + ["apt-get", "install", "-y", "-qq", "hexedit"], check=True)


def makeFile(path, size):
    block = os.urandom(MEBIBYTE)
    with open(path, "wb") as out:
        for index in range(size // MEBIBYTE):
            out.write(index.to_bytes(8, "little") + block[8:])
    os.sync()


def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def openHexpage(path):
    session = Session([HEXPAGE, path])
    firstScreenAt = session.waitFor(INPUT_LINE)
    return session, firstScreenAt - session.startedAt


def measureLoad(large):
    """Start to first screen, and peak resident memory, beside dd reading the same file."""
    timed(["dd", f"if={large}", "of=/dev/null", "bs=1M"])  # into the page cache
    hexpage, dd, peaks = [], [], []
    for _ in range(ROUNDS):
        dd.append(timed(["dd", f"if={large}", "of=/dev/null", "bs=1M"]))
        session, seconds = openHexpage(large)
        hexpage.append(seconds)
        peaks.append(session.peakResidentBytes())
        session.finish(b"\x1b")
    return hexpage, dd, peaks


def measureSave(large, copy):
    """Both write the same 1 GiB file, so that neither gets the better place on disk."""
    hexpage, dd = [], []
    for _ in range(ROUNDS):
        dd.append(timed(["dd", f"if={large}", f"of={copy}", "bs=16M", "conv=notrunc,fsync"]))
        session, _ = openHexpage(copy)
        since = len(session.output)
        start = time.perf_counter()
        session.send(b"s", quiet=0)
        hexpage.append(session.waitFor(INPUT_LINE, since) - start)
        session.finish(b"\x1b")
    return hexpage, dd


def targetScreen(argv, environment, settle, keys, quit):
    """The screen after two steps right, as the program shows it when nothing is pending."""
    session = Session(argv, environment)
    settle(session)
    session.send(keys["right"] * 2, quiet=0.5)
    screen = session.screen.screen()
    session.finish(quit)
    return screen


def settleHexpage(session):
    session.waitFor(INPUT_LINE)
    session.send(b"", quiet=0.3)


def settleHexedit(session):
    session.send(b"", quiet=0.5)


def hexpageBurst(path, target):
    """Seconds from the burst to the last screen shown, the system calls it took, and the
    bytes written before and for it; fails unless every key was a turn."""
    session = Session([HEXPAGE, path])
    settleHexpage(session)
    start, (readsBefore, writesBefore) = len(session.output), session.systemCalls()
    seconds = session.sendUntilScreen(burstOf(HEXPAGE_KEYS), target)
    session.send(b"", quiet=0.3)
    reads, writes = session.systemCalls()
    output = bytes(session.output)
    session.finish(b"\x1b")
    burst = output[start:]
    # An arrow reaches the key loop as a prefix byte and its code: two turns, each with its
    # status line, and one highlight for the code's.
    turns, highlights = len(STATUS_LINE.findall(burst)), len(HIGHLIGHT.findall(burst))
    if turns != TURNS_PER_KEY * BURST_KEYS or highlights != BURST_KEYS:
        raise RuntimeError(f"hexpage: {turns} turns and {highlights} steps for {BURST_KEYS} keys")
    return seconds, (reads - readsBefore, writes - writesBefore), output[:start], burst


def floorBurst(floor, target):
    """Seconds for the floor program to take the burst and write hexpage's bytes for it,
    to the last screen shown."""
    session = Session([floor["program"], floor["screen"], floor["output"], str(len(burstOf(HEXPAGE_KEYS)))])
    settleHexpage(session)
    seconds = session.sendUntilScreen(burstOf(HEXPAGE_KEYS), target)
    session.finish(b"\x1b")
    return seconds


def hexeditBurst(path, target):
    """Seconds from the burst to the last screen shown."""
    session = Session(["/usr/bin/env", "hexedit", path], HEXEDIT_ENVIRONMENT)
    settleHexedit(session)
    seconds = session.sendUntilScreen(burstOf(HEXEDIT_KEYS), target)
    session.finish()
    return seconds


def buildFloor(folder, firstScreen, burstOutput):
    source, program = os.path.join(folder, "floor.c"), os.path.join(folder, "floor")
    with open(source, "w") as out:
        out.write(FLOOR_SOURCE)
    subprocess.run(["cc", "-O2", "-o", program, source], check=True)
    floor = {"program": program, "screen": os.path.join(folder, "screen.out"),
             "output": os.path.join(folder, "burst.out")}
    with open(floor["screen"], "wb") as out:
        out.write(firstScreen)
    with open(floor["output"], "wb") as out:
        out.write(burstOutput)
    return floor


def measureKeys(folder, path):
    """The burst, five times each, for hexpage, the floor and hexedit, one after the other
    in each round, so that a machine busier at one time than at another weighs on all
    three alike."""
    target = targetScreen([HEXPAGE, path], None, settleHexpage, HEXPAGE_KEYS, b"\x1b")
    peerTarget = targetScreen(["/usr/bin/env", "hexedit", path], HEXEDIT_ENVIRONMENT, settleHexedit, HEXEDIT_KEYS,
                              None)
    ours, calls, floors, peers = [], [], [], []
    floor = None
    for _ in range(ROUNDS):
        seconds, systemCalls, firstScreen, burst = hexpageBurst(path, target)
        ours.append(seconds)
        calls.append(systemCalls)
        floor = floor or buildFloor(folder, firstScreen, burst)
        floors.append(floorBurst(floor, target))
        peers.append(hexeditBurst(path, peerTarget))
    return ours, calls, floors, peers


def measureTurnBytes(path):
    """Bytes and writes that one step and one page turn send, the key alone; fails unless
    each is two turns (the prefix byte's and the code's), each with one status line and
    one input-line clear."""
    session = Session([HEXPAGE, path])
    settleHexpage(session)
    sizes, writes = {}, {}
    for name in ("right", "pageUp"):
        start, (_, writesBefore) = len(session.output), session.systemCalls()
        session.send(HEXPAGE_KEYS[name], quiet=0.3)
        output = bytes(session.output[start:])
        writes[name] = session.systemCalls()[1] - writesBefore
        turns = TURNS_PER_KEY
        if len(STATUS_LINE.findall(output)) != turns or output.count(INPUT_LINE) != turns:
            raise RuntimeError(f"{name}: {output!r}")
        sizes[name] = len(output)
    session.finish(b"\x1b")
    return sizes, max(writes.values())


def row(name, ours, peer, ratio, target, met=None):
    """met: None for a figure with no target."""
    verdict = "-" if met is None else "met" if met else "NOT MET"
    print(f"| {name} | {ours} | {peer} | {ratio} | {target} | {verdict} |")


def seconds(values):
    return f"{statistics.median(values):.3f} s ({min(values):.3f}-{max(values):.3f})"


def keysPerSecond(values):
    return f"{BURST_KEYS / statistics.median(values):,.0f} keys/s"


def main():
    if not os.access(HEXPAGE, os.X_OK):
        sys.exit(f"{HEXPAGE} is missing: build it first (cmake --workflow --preset release)")
    ensureHexedit()
    folder = tempfile.mkdtemp(prefix="hexpage-bench-")
    try:
        if shutil.disk_usage(folder).free < 2 * LARGE_SIZE + LARGE_SIZE // 2:
            sys.exit(f"{folder}: needs 2.5 GiB free")
        large, copy, small = (os.path.join(folder, name) for name in ("large.bin", "copy.bin", "keys.bin"))
        print(f"Making the files in {folder} ...", flush=True)
        makeFile(large, LARGE_SIZE)
        shutil.copyfile(large, copy)
        makeFile(small, KEYS_FILE_SIZE)
        os.sync()

        print("Load ...", flush=True)
        loadOurs, loadDd, peaks = measureLoad(large)
        print("Save ...", flush=True)
        saveOurs, saveDd = measureSave(large, copy)
        print("Keys ...", flush=True)
        keysOurs, keysCalls, keysFloor, keysPeer = measureKeys(folder, small)
        turnBytes, writesPerKey = measureTurnBytes(small)
    finally:
        shutil.rmtree(folder)

    loadRatio = statistics.median(loadOurs) / statistics.median(loadDd)
    peakMargin = max(peaks) - LARGE_SIZE
    saveRatio = statistics.median(saveOurs) / statistics.median(saveDd)
    keysRatio = statistics.median(keysPeer) / statistics.median(keysOurs)
    floorShare = statistics.median(keysFloor) / statistics.median(keysOurs)
    reads = statistics.median(calls[0] for calls in keysCalls)
    writes = statistics.median(calls[1] for calls in keysCalls)

    print(f"\n{ROUNDS} rounds each; median (lowest-highest).\n")
    print("| Measurement | hexpage | Peer | Ratio | Target | |")
    print("|---|---|---|---|---|---|")
    row("Load 1 GiB, start to first screen", seconds(loadOurs), f"dd bs=1M: {seconds(loadDd)}",
        f"{loadRatio:.2f}x", f"<= {LOAD_TARGET:g}x", loadRatio <= LOAD_TARGET)
    row("Peak resident memory, 1 GiB file", f"{max(peaks) / MEBIBYTE:.1f} MiB", "-",
        f"file + {peakMargin / MEBIBYTE:.1f} MiB", f"<= file + {MEMORY_MARGIN_TARGET // MEBIBYTE} MiB",
        peakMargin <= MEMORY_MARGIN_TARGET)
    row("Save 1 GiB, with fsync", seconds(saveOurs), f"dd bs=16M conv=notrunc,fsync: {seconds(saveDd)}",
        f"{saveRatio:.2f}x", f"<= {SAVE_TARGET:g}x", saveRatio <= SAVE_TARGET)
    row(f"{BURST_KEYS} arrow keys in one burst, to the last screen shown",
        f"{seconds(keysOurs)}, {keysPerSecond(keysOurs)}", f"hexedit: {seconds(keysPeer)}, {keysPerSecond(keysPeer)}",
        f"{keysRatio:.2f}x as fast", f">= {KEYS_TARGET:g}x", keysRatio >= KEYS_TARGET)
    row("The same burst, against the terminal's own floor", f"{floorShare:.0%} of the floor's speed",
        f"floor: {seconds(keysFloor)}, {keysPerSecond(keysFloor)}", f"{floorShare:.2f}",
        f">= {FLOOR_SHARE_TARGET:g}", floorShare >= FLOOR_SHARE_TARGET)
    row("System calls for the burst", f"{reads:.0f} reads, {writes:.0f} writes", "-", "-", "-")
    row("Writes for a key typed alone (its two turns)", f"{writesPerKey}", "-", "-", "exactly 1",
        writesPerKey == 1)
    print(f"\nBytes sent: {turnBytes['right']} per step, {turnBytes['pageUp']} per page turn, each "
          "in two turns (the prefix byte's and the code's), each turn one status line and one "
          "input-line clear.")


if __name__ == "__main__":
    main()
