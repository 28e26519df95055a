"""A program on a pseudo-terminal of its own: keys written to it as a terminal sends them,
its output collected with the time each piece arrived and shown on an emulated screen, as
a terminal window shows it, and what that terminal says back (the answers to the program's
questions) written to it as a terminal writes it. The terminal may read the output at a
line's rate, as a serial console or a slow link carries it."""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time

from vtermScreen import Emulator

ROWS = 24
COLUMNS = 80


class Session:
    def __init__(self, argv, environment=None, bytesPerSecond=None):
        self.output = bytearray()
        self.lastOutputAt = None
        self.screen = Emulator(ROWS, COLUMNS)
        # The screen's last change: when it came, and a fingerprint of what it showed then.
        self.changedAt = None
        self._shown = None
        self._rate = bytesPerSecond
        self._credit = 0.0
        self._creditSince = time.perf_counter()
        self._replies = b""
        self.startedAt = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.execve(argv[0], argv, {**os.environ, **(environment or {})})
        os.set_blocking(self.fd, False)

    def _allowance(self):
        """Bytes the terminal may read now: all there is, or what its rate has earned since
        it last read, up to a tenth of a second's worth."""
        if not self._rate:
            return 1 << 16
        now = time.perf_counter()
        self._credit = min(self._credit + self._rate * (now - self._creditSince), self._rate / 10)
        self._creditSince = now
        return int(self._credit)

    def pump(self, timeout, pending=b""):
        """Reads what is there within timeout, as fast as the terminal reads, writing pending
        keys and the terminal's answers as the program takes them; returns the keys not yet
        written and whether any output came."""
        allowance = self._allowance()
        readers = [self.fd] if allowance > 0 else []
        writers = [self.fd] if pending or self._replies else []
        if not readers and not writers:
            time.sleep(min(timeout, 1 / self._rate))
            return pending, False
        readable, writable, _ = select.select(readers, writers, [], timeout)
        if writable:
            # One queue, as a terminal has: an answer goes after the keys typed before it,
            # never into the middle of one of them.
            try:
                if pending:
                    pending = pending[os.write(self.fd, pending):]
                else:
                    self._replies = self._replies[os.write(self.fd, self._replies):]
            except BlockingIOError:
                pass
        came = False
        if readable:
            try:
                chunk = os.read(self.fd, min(allowance, 1 << 16))
            except (BlockingIOError, OSError):
                chunk = b""
            if chunk:
                if self._rate:
                    self._credit -= len(chunk)
                self.output += chunk
                self._replies += self.screen.feed(chunk)
                self.lastOutputAt = time.perf_counter()
                came = True
                if self._watchChanges:
                    shown = (self.screen.screen(), )
                    if shown != self._shown:
                        self._shown = shown
                        self.changedAt = self.lastOutputAt
        return pending, came

    _watchChanges = False

    def watchChanges(self):
        """From now on, keep the time the screen last changed (changedAt)."""
        self._watchChanges = True
        self._shown = (self.screen.screen(), )

    def waitUntil(self, condition, timeout=120):
        """Reads until condition() holds; the time the output came after which it did."""
        deadline = time.perf_counter() + timeout
        while not condition():
            if time.perf_counter() > deadline:
                raise TimeoutError("the screen never showed what was waited for")
            self.pump(0.05)
        return self.lastOutputAt

    def send(self, keys, quiet=1.0):
        """Writes keys in one burst (as fast as the terminal takes them) and reads until the
        output has been quiet for the given seconds; the time from the burst to the last
        byte of output."""
        sentAt = time.perf_counter()
        pending = keys
        quietSince = time.perf_counter()
        while pending or self._replies or time.perf_counter() - quietSince < quiet:
            pending, came = self.pump(0.02, pending)
            if came or pending:
                quietSince = time.perf_counter()
        return (self.lastOutputAt or sentAt) - sentAt

    def hold(self, key, seconds, perSecond):
        """Sends key perSecond times a second for the given seconds, as a key held down
        repeats, reading all the while; the time the last key was sent."""
        interval = 1 / perSecond
        lastAt = start = time.perf_counter()
        for index in range(int(seconds * perSecond)):
            due = start + index * interval
            while time.perf_counter() < due:
                self.pump(min(0.005, max(due - time.perf_counter(), 0)))
            pending = key
            while pending:
                pending, _ = self.pump(0.005, pending)
            lastAt = time.perf_counter()
        return lastAt

    def sendUntilScreen(self, keys, target, timeout=120):
        """Writes keys in one burst (as fast as the terminal takes them) and reads the output
        onto the screen; the time from the burst to the arrival of the output after which
        the screen, caught up with everything that had come, first showed target."""
        sentAt = time.perf_counter()
        deadline = sentAt + timeout
        pending = keys
        while True:
            pending, came = self.pump(0.05, pending)
            # Compared only once nothing more has come within the pump's wait: the screen
            # then shows all the output so far, as a terminal would.
            if not pending and not came and self.screen.screen() == target:
                return self.lastOutputAt - sentAt
            if time.perf_counter() > deadline:
                raise TimeoutError("the screen never showed the target")

    def peakResidentBytes(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        raise RuntimeError("no VmHWM")

    def cpuSeconds(self):
        """The processor time the program has had so far, by its own accounting."""
        with open(f"/proc/{self.pid}/schedstat") as schedstat:
            return int(schedstat.read().split()[0]) / 1e9

    def systemCalls(self):
        """Reads and writes made so far."""
        counts = {}
        with open(f"/proc/{self.pid}/io") as io:
            for line in io:
                name, _, value = line.partition(":")
                counts[name] = int(value)
        return counts["syscr"], counts["syscw"]

    def finish(self, keys=None):
        """Ends the program: with keys when they make it quit, else with SIGTERM."""
        if keys:
            pending = keys
            while pending:
                pending, _ = self.pump(0.05, pending)
        else:
            os.kill(self.pid, signal.SIGTERM)
        deadline = time.perf_counter() + 10
        while time.perf_counter() < deadline:
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            self.pump(0.05)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.screen.close()
