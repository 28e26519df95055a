#!/usr/bin/env python3
"""Measures hexpage against dd, reading and writing a large file, and against hexedit and
the least a terminal needs, taking keys, side by side in one run, and prints medians and
ratios. Run it after the release build:

    cmake --workflow --preset release && python3 bench/run.py [PROGRAM]

PROGRAM is the hexpage to measure, build/release/hexpage unless given (an older build,
say, for figures from before a change). It makes its own files (a 1 GiB file, a copy of
it, and a few small ones) in a temporary folder, and removes them. See bench/README.md
for what each figure means and how it is taken."""

import os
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
SLOW_ROUNDS = 3
BURST_KEYS = 30000
HELD_SECONDS = 5
HELD_PER_SECOND = 30
SLOW_BYTES_PER_SECOND = 115200 // 10  # 115200 baud, ten bits a byte
QUIET_AFTER_HOLD = 3.0

LOAD_TARGET = 3.0
MEMORY_MARGIN_TARGET = 4 * MEBIBYTE
SAVE_TARGET = 1.2
KEYS_TARGET = 100.0
LAG_TARGET = 1.0
BYTES_TARGETS = {"arrow": 56, "pageRandom": 1000, "pageZeros": 300, "refusedEmpty": 64}

# A terminal in its normal cursor mode sends CSI arrows; the peer switches it to
# application mode, where the same keys arrive as SS3.
HEXPAGE_KEYS = {"right": b"\x1b[C", "left": b"\x1b[D", "pageUp": b"\x1b[5~", "pageDown": b"\x1b[6~"}
HEXEDIT_KEYS = {"right": b"\x1bOC", "left": b"\x1bOD", "pageDown": b"\x1b[6~"}
HEXEDIT_ENVIRONMENT = {"TERM": "xterm"}

BLUE = 4


def burstOf(keys):
    """BURST_KEYS arrows that leave the cursor two steps right of where it was."""
    return (keys["right"] + keys["left"]) * (BURST_KEYS // 2 - 1) + keys["right"] * 2


def ensureHexedit():
    if shutil.which("hexedit"):
        return
    subprocess.run(["bash", os.path.join(REPOSITORY, "scripts", "install-packages.sh"), "hexedit"], check=True)


def makeFile(path, size, byte=None):
    block = bytes([byte]) * MEBIBYTE if byte is not None else os.urandom(MEBIBYTE)
    with open(path, "wb") as out:
        if size < MEBIBYTE:
            out.write(block[:size])
            return
        for index in range(size // MEBIBYTE):
            out.write(index.to_bytes(8, "little") + block[8:] if byte is None else block)
    os.sync()


def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


# ---- What the emulated terminal shows ----------------------------------------------------

def firstScreenShown(session):
    lines, cursor = session.screen.screen()
    return lines[18].startswith("  Page: 1") and cursor == (20, 2)


def highlightAt(session, row, column):
    """The cell of the grid that hexpage highlights, by its background."""
    return session.screen.cells()[2 + 2 * row][4 + 4 * column][2] == BLUE


def shown(session):
    """Everything the terminal shows: every cell in its colours, and the cursor."""
    return session.screen.cells(), session.screen.cursor()


def settle(session, quiet=0.5):
    session.send(b"", quiet=quiet)
    return shown(session)


def openHexpage(path, **options):
    session = Session([HEXPAGE, path], **options)
    firstScreenAt = session.waitUntil(lambda: firstScreenShown(session))
    return session, firstScreenAt - session.startedAt


# ---- The least bytes that show a change ---------------------------------------------------
# What a terminal needs, at the least, to turn one screen into the next, worked out from
# the two screens alone: each cell that changed written once, in order; between two such
# cells on a line, a move forward (ESC [ n C) or the cells between written again, whichever
# is shorter (only where they are in the colours in force); a move to a cell elsewhere
# (ESC [ line ; column H, ESC [ line H for the first column); a colour change where the
# next cell needs one, and only the part that changes; and the cursor moved where the next
# screen has it. The colours in force at the start are whatever the first cell needs.

def colourNumber(colour, base):
    if colour == "default":
        return base + 9
    if isinstance(colour, int):
        return base + colour if colour < 8 else base + 60 + colour - 8
    return None


def sgrCost(pen, colours):
    if pen is None or pen == colours:
        return 0
    numbers = [colourNumber(new, base) for new, old, base in zip(colours, pen, (30, 40)) if new != old]
    return 3 + sum(len(str(number)) for number in numbers) + len(numbers) - 1


def positionCost(row, column):
    return 3 + len(str(row + 1)) if column == 0 else 4 + len(str(row + 1)) + len(str(column + 1))


def forwardCost(count):
    return 3 if count == 1 else 3 + len(str(count))


def moveCost(cursor, row, column, line, pen):
    if cursor == (row, column):
        return 0
    if cursor[0] == row and column > cursor[1]:
        gap = line[cursor[1]:column]
        rewrite = len(gap) if all(cell[1:3] == pen and ord(cell[0]) < 0x80 for cell in gap) else float("inf")
        return min(rewrite, forwardCost(column - cursor[1]), positionCost(row, column))
    if cursor[0] == row and 0 < cursor[1] - column <= 3:
        return cursor[1] - column  # backspaces
    return positionCost(row, column)


def leastBytes(before, after):
    (cellsBefore, cursorBefore), (cellsAfter, cursorAfter) = before, after
    total, pen, cursor = 0, None, cursorBefore
    for row, (old, new) in enumerate(zip(cellsBefore, cellsAfter)):
        for column, (was, now) in enumerate(zip(old, new)):
            if was == now:
                continue
            total += moveCost(cursor, row, column, new, pen)
            colours = now[1:3]
            total += sgrCost(pen, colours)
            pen = colours
            total += len(now[0].encode())
            cursor = (row, column + 1)
    return total + moveCost(cursor, cursorAfter[0], cursorAfter[1], [], pen)


# ---- Measurements --------------------------------------------------------------------------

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
    """Both write the same 1 GiB file, so that neither gets the better place on disk. The
    save is timed to the step right typed after it, which is drawn once the save is done."""
    hexpage, dd = [], []
    for _ in range(ROUNDS):
        dd.append(timed(["dd", f"if={large}", f"of={copy}", "bs=16M", "conv=notrunc,fsync"]))
        session, _ = openHexpage(copy)
        settle(session)
        start = time.perf_counter()
        session.send(b"s" + HEXPAGE_KEYS["right"], quiet=0)
        hexpage.append(session.waitUntil(lambda: highlightAt(session, 0, 1)) - start)
        session.finish(b"\x1b")
    return hexpage, dd


def targetScreen(argv, environment, settle, keys, quit):
    """The screen after two steps right, as the program shows it when nothing is pending."""
    session = Session(argv, environment)
    settle(session)
    session.send(keys["right"] * 2, quiet=0.5)
    screen = session.screen.screen()
    target = (screen, session.screen.cells())
    session.finish(quit)
    return target


def settleHexpage(session):
    session.waitUntil(lambda: firstScreenShown(session))
    session.send(b"", quiet=0.3)


def settleHexedit(session):
    session.send(b"", quiet=0.5)


def burst(argv, environment, settleProgram, keys, target, quit):
    """Seconds from the burst to the last screen shown, and the processor time the program
    spent on it."""
    session = Session(argv, environment)
    settleProgram(session)
    cpuBefore = session.cpuSeconds()
    sentAt = time.perf_counter()
    pending = burstOf(keys)
    deadline = sentAt + 120
    while True:
        pending, came = session.pump(0.05, pending)
        if not pending and not came and (session.screen.screen(), session.screen.cells()) == target:
            seconds = session.lastOutputAt - sentAt
            break
        if time.perf_counter() > deadline:
            raise TimeoutError("the screen never showed the target")
    cpu = session.cpuSeconds() - cpuBefore
    session.finish(quit)
    return seconds, cpu


def measureKeys(path):
    """The burst, five times each, for hexpage and hexedit, one after the other in each
    round, so that a machine busier at one time than at another weighs on both alike."""
    hexpageArgv, hexeditArgv = [HEXPAGE, path], ["/usr/bin/env", "hexedit", path]
    target = targetScreen(hexpageArgv, None, settleHexpage, HEXPAGE_KEYS, b"\x1b")
    peerTarget = targetScreen(hexeditArgv, HEXEDIT_ENVIRONMENT, settleHexedit, HEXEDIT_KEYS, None)
    ours, peers = [], []
    for _ in range(ROUNDS):
        ours.append(burst(hexpageArgv, None, settleHexpage, HEXPAGE_KEYS, target, b"\x1b"))
        peers.append(burst(hexeditArgv, HEXEDIT_ENVIRONMENT, settleHexedit, HEXEDIT_KEYS, peerTarget, None))
    return ours, peers


def measureBytes(folder):
    """What one key sends, typed alone once the screen has settled, beside the least that
    shows the same change; each a fresh hexpage on a file of its own."""
    random, zeros, empty = (os.path.join(folder, name) for name in ("random.bin", "zeros.bin", "empty.bin"))
    makeFile(random, 8 * 128)
    makeFile(zeros, 8 * 128, 0)
    makeFile(empty, 0)
    right, pageUp, pageDown = HEXPAGE_KEYS["right"], HEXPAGE_KEYS["pageUp"], HEXPAGE_KEYS["pageDown"]
    cases = {
        # A page turn and back first draws the page count away: the step changes two cells.
        "arrow": (random, pageUp + pageDown, right),
        "pageRandom": (random, b"", pageUp),
        "pageZeros": (zeros, pageUp, pageUp),
        # The first refused step draws the page again over the page count; the second is the one.
        "refusedEmpty": (empty, right, right),
    }
    sent, least = {}, {}
    for name, (path, before, key) in cases.items():
        session, _ = openHexpage(path)
        session.send(before, quiet=0.5)
        screenBefore = settle(session)
        start = len(session.output)
        session.send(key, quiet=0.5)
        sent[name] = len(session.output) - start
        least[name] = leastBytes(screenBefore, shown(session))
        session.finish(b"\x1b")
    return sent, least


def heldPageKey(argv, environment, settleProgram, key):
    """Seconds from the last of HELD_SECONDS of a page key held down to the last change
    of the screen, the terminal reading the output at SLOW_BYTES_PER_SECOND."""
    session = Session(argv, environment, bytesPerSecond=SLOW_BYTES_PER_SECOND)
    settleProgram(session)
    session.watchChanges()
    lastKeyAt = session.hold(key, HELD_SECONDS, HELD_PER_SECOND)
    session.send(b"", quiet=QUIET_AFTER_HOLD)
    lag = max((session.changedAt or lastKeyAt) - lastKeyAt, 0)
    session.finish(b"\x1b" if environment is None else None)
    return lag


def measureSlowLink(path):
    ours, peers = [], []
    for _ in range(SLOW_ROUNDS):
        ours.append(heldPageKey([HEXPAGE, path], None, settleHexpage, HEXPAGE_KEYS["pageUp"]))
        peers.append(heldPageKey(["/usr/bin/env", "hexedit", path], HEXEDIT_ENVIRONMENT, settleHexedit,
                                 HEXEDIT_KEYS["pageDown"]))
    return ours, peers


# ---- The table -----------------------------------------------------------------------------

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
        print("Bytes ...", flush=True)
        sent, least = measureBytes(folder)
        print("Keys ...", flush=True)
        keysOurs, keysPeer = measureKeys(small)
        print("Slow link ...", flush=True)
        lagOurs, lagPeer = measureSlowLink(small)
    finally:
        shutil.rmtree(folder)

    loadRatio = statistics.median(loadOurs) / statistics.median(loadDd)
    peakMargin = max(peaks) - LARGE_SIZE
    saveRatio = statistics.median(saveOurs) / statistics.median(saveDd)
    ourBurst = [seconds for seconds, _ in keysOurs]
    peerBurst = [seconds for seconds, _ in keysPeer]
    keysRatio = statistics.median(peerBurst) / statistics.median(ourBurst)
    cpuOurs = statistics.median(cpu for _, cpu in keysOurs) / BURST_KEYS
    cpuPeer = statistics.median(cpu for _, cpu in keysPeer) / BURST_KEYS

    print(f"\n{ROUNDS} rounds each ({SLOW_ROUNDS} for the slow link); median (lowest-highest).\n")
    print("| Measurement | hexpage | Peer | Ratio | Target | |")
    print("|---|---|---|---|---|---|")
    row("Load 1 GiB, start to first screen", seconds(loadOurs), f"dd bs=1M: {seconds(loadDd)}",
        f"{loadRatio:.2f}x", f"<= {LOAD_TARGET:g}x", loadRatio <= LOAD_TARGET)
    row("Peak resident memory, 1 GiB file", f"{max(peaks) / MEBIBYTE:.1f} MiB", "-",
        f"file + {peakMargin / MEBIBYTE:.1f} MiB", f"<= file + {MEMORY_MARGIN_TARGET // MEBIBYTE} MiB",
        peakMargin <= MEMORY_MARGIN_TARGET)
    row("Save 1 GiB, with fsync", seconds(saveOurs), f"dd bs=16M conv=notrunc,fsync: {seconds(saveDd)}",
        f"{saveRatio:.2f}x", f"<= {SAVE_TARGET:g}x", saveRatio <= SAVE_TARGET)
    names = {"arrow": "One arrow (two cells change)", "pageRandom": "One page turn, random bytes",
             "pageZeros": "One page turn, a page of zeros to a page of zeros",
             "refusedEmpty": "A refused step on an empty file"}
    for name, title in names.items():
        row(f"{title}, bytes sent", f"{sent[name]:,}", f"least that shows it: {least[name]:,}",
            f"{sent[name] - least[name]:+,}", f"<= {BYTES_TARGETS[name]:,}", sent[name] <= BYTES_TARGETS[name])
    row(f"{BURST_KEYS:,} arrow keys in one burst, to the last screen shown",
        f"{seconds(ourBurst)}, {keysPerSecond(ourBurst)}", f"hexedit: {seconds(peerBurst)}, {keysPerSecond(peerBurst)}",
        f"{keysRatio:.1f}x as fast", f">= {KEYS_TARGET:g}x", keysRatio >= KEYS_TARGET)
    row("Processor time per key in that burst", f"{cpuOurs * 1e6:.2f} us", f"hexedit: {cpuPeer * 1e6:.2f} us",
        f"{cpuPeer / cpuOurs:.1f}x less" if cpuOurs > 0 else "-", "-")
    row(f"Page key held {HELD_SECONDS} s at {HELD_PER_SECOND}/s, read at 115200 baud: last key to last screen",
        seconds(lagOurs), f"hexedit: {seconds(lagPeer)}", "-", f"<= {LAG_TARGET:g} s",
        statistics.median(lagOurs) <= LAG_TARGET)


if __name__ == "__main__":
    main()
