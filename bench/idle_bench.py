#!/usr/bin/env python3
"""Idle cost and key latency of leavemsg, beside tty-clock -s in the same run.

Usage: python3 bench/idle_bench.py [build/leavemsg] [--seconds 20] [--keys 50]

Both programs run in pseudo-terminals of 80x25 (TERM=xterm-256color). leavemsg
gets a USR.SCR in a temporary folder, passes its splash, has the status panel
typed in (the time from each typed key to its echo is the key latency), and
then sits on the idle main screen, as tty-clock does, while the script counts
for each: CPU time, wakeups (voluntary context switches) and the bytes that
reach the terminal. Standard library only.
"""
import argparse
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80

GOALS = {
    "cpu_percent": 0.05,
    "wakeups_per_second": 1.5,
    "bytes_per_second": 32.0,
    "key_ms": 5.0,
}


def splash_image():
    """A USR.SCR: the 7-byte header and 4000 bytes of white-on-blue cells."""
    text = "leavemsg idle benchmark".center(ROWS * COLUMNS)
    cells = b"".join(bytes([ord(c), 0x1F]) for c in text)
    header = bytes([0xFD, 0x00, 0xB8, 0x00, 0x00]) + len(cells).to_bytes(2, "little")
    return header + cells


class Program:
    """One program on the slave side of a pseudo-terminal; we hold the master."""

    def __init__(self, name, argv, cwd):
        self.name = name
        environment = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        pid, fd = pty.fork()
        if pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.open = True
        self.output = bytearray()
        self.bytes_read = 0

    def take(self, now):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.open = False
            return
        self.bytes_read += len(data)
        self.output += data
        self.last_read_at = now

    def send(self, data):
        os.write(self.fd, data)

    def cpu_seconds(self):
        """CPU time in seconds: the scheduler's nanoseconds where the kernel has them."""
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            with open("/proc/%d/stat" % self.pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wakeups(self):
        total = 0
        for task in os.listdir("/proc/%d/task" % self.pid):
            with open("/proc/%d/task/%s/status" % (self.pid, task)) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        return total

    def stop(self):
        if self.open:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            done, _ = os.waitpid(self.pid, os.WNOHANG)
            if done:
                break
            time.sleep(0.05)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        os.close(self.fd)


def pump(programs, timeout):
    """Reads whatever the programs wrote, waiting at most timeout seconds."""
    fds = {p.fd: p for p in programs if p.open}
    if not fds:
        time.sleep(timeout)
        return
    ready, _, _ = select.select(list(fds), [], [], timeout)
    now = time.perf_counter()
    for fd in ready:
        fds[fd].take(now)


def pump_for(programs, seconds):
    end = time.monotonic() + seconds
    while (left := end - time.monotonic()) > 0:
        pump(programs, left)


def pump_until_quiet(programs, program, quiet_seconds=0.05, limit=5.0):
    """Reads until program has written nothing for quiet_seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        before = program.bytes_read
        pump_for(programs, quiet_seconds)
        if program.bytes_read == before:
            return


def wait_for_text(programs, program, text, limit):
    end = time.monotonic() + limit
    start = len(program.output)
    while time.monotonic() < end and program.open:
        if text in program.output[start:]:
            return True
        pump(programs, 0.1)
    return text in program.output[start:]


def key_latency(programs, program, key, wanted=None):
    """Seconds from writing key to the first answer (or to the wanted bytes)."""
    pump_until_quiet(programs, program, 0.03)
    start_bytes = len(program.output)
    sent = time.perf_counter()
    program.send(key)
    end = time.monotonic() + 2
    while time.monotonic() < end:
        pump(programs, 0.5)
        answer = program.output[start_bytes:]
        if answer and (wanted is None or wanted in answer):
            return program.last_read_at - sent
    return None


def measure_idle(programs, seconds):
    before = {p.name: (p.cpu_seconds(), p.wakeups(), p.bytes_read) for p in programs}
    started = time.monotonic()
    pump_for(programs, seconds)
    elapsed = time.monotonic() - started
    figures = {}
    for p in programs:
        cpu, wakeups, written = before[p.name]
        figures[p.name] = {
            "cpu_percent": 100 * (p.cpu_seconds() - cpu) / elapsed,
            "wakeups_per_second": (p.wakeups() - wakeups) / elapsed,
            "bytes_per_second": (p.bytes_read - written) / elapsed,
        }
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default="build/leavemsg")
    parser.add_argument("--seconds", type=float, default=20.0, help="length of the idle measurement")
    parser.add_argument("--keys", type=int, default=50, help="keys typed for the latency")
    args = parser.parse_args()

    leavemsg_path = os.path.abspath(args.program)
    if not os.access(leavemsg_path, os.X_OK):
        sys.exit("no program at %s: build it first (cmake --build build)" % leavemsg_path)
    tty_clock = shutil.which("tty-clock")
    if tty_clock is None:
        print("tty-clock is not installed (Debian: apt-get install tty-clock); "
              "measuring leavemsg alone, without the comparison.\n")

    folder = tempfile.mkdtemp(prefix="leavemsg-bench-")
    programs = []
    try:
        with open(os.path.join(folder, "USR.SCR"), "wb") as f:
            f.write(splash_image())
        leavemsg = Program("leavemsg", [leavemsg_path], folder)
        programs.append(leavemsg)
        clock = None
        if tty_clock:
            clock = Program("tty-clock -s", [tty_clock, "-s"], folder)
            programs.append(clock)

        print("Waiting for the splash to pass and the status entry to open ...")
        if not wait_for_text(programs, leavemsg, b"Name:", 15):
            sys.exit("leavemsg did not reach its status entry (no 'Name:' on the screen)")
        pump_until_quiet(programs, leavemsg, 0.3)

        # Key latency: each character typed into the owner's name, then rubbed
        # out again, is one screen change; the clock stands still meanwhile.
        latencies = []
        for i in range(args.keys):
            key = b"x" if i % 2 == 0 else b"\x7f"
            latency = key_latency(programs, leavemsg, key)
            if latency is not None:
                latencies.append(latency)
        if args.keys % 2:
            leavemsg.send(b"\x7f")

        for answer in (b"Bench", b"Lab 3", b"5 pm", b"ext 42"):
            leavemsg.send(answer + b"\r")
            pump_until_quiet(programs, leavemsg, 0.1)
        pump_for(programs, 2.0)  # let both settle into their idle rhythm

        print("Measuring %g seconds idle ..." % args.seconds)
        idle = measure_idle(programs, args.seconds)
        if idle["leavemsg"]["bytes_per_second"] == 0:
            print("warning: leavemsg wrote nothing while idle; is its clock running?")

        # A key that is no command beeps at once, even while the idle loop sleeps.
        bell_latencies = [l for l in (key_latency(programs, leavemsg, b"x", b"\x07") for _ in range(20))
                          if l is not None]
    finally:
        for p in programs:
            p.stop()
        shutil.rmtree(folder, ignore_errors=True)

    report(idle, latencies, bell_latencies, args, clock is not None)


def report(idle, latencies, bell_latencies, args, with_clock):
    names = ["leavemsg"] + (["tty-clock -s"] if with_clock else [])
    rows = [
        ("idle CPU, % of a core", "cpu_percent", "%.4f"),
        ("wakeups per second", "wakeups_per_second", "%.2f"),
        ("bytes to the terminal per second", "bytes_per_second", "%.1f"),
    ]
    print()
    print("Idle for %g s at %dx%d, TERM=xterm-256color" % (args.seconds, COLUMNS, ROWS))
    header = "%-34s %12s" % ("", "leavemsg")
    if with_clock:
        header += " %14s %8s" % ("tty-clock -s", "ratio")
    header += " %8s %5s" % ("goal", "")
    print(header)
    misses = 0
    for label, key, form in rows:
        mine = idle["leavemsg"][key]
        line = "%-34s %12s" % (label, form % mine)
        if with_clock:
            theirs = idle["tty-clock -s"][key]
            ratio = "%.2f" % (mine / theirs) if theirs else "-"
            line += " %14s %8s" % (form % theirs, ratio)
        ok = mine <= GOALS[key]
        misses += not ok
        line += " %8s %5s" % ("<= %g" % GOALS[key], "ok" if ok else "MISS")
        print(line)
    if latencies:
        median_ms = statistics.median(latencies) * 1000
        ok = median_ms <= GOALS["key_ms"]
        misses += not ok
        line = "%-34s %12.2f" % ("key to echo, ms (median of %d)" % len(latencies), median_ms)
        if with_clock:
            line += " %14s %8s" % ("-", "-")
        line += " %8s %5s" % ("<= %g" % GOALS["key_ms"], "ok" if ok else "MISS")
        print(line)
        print("%-34s %12.2f" % ("key to echo, ms (slowest)", max(latencies) * 1000))
    else:
        misses += 1
        print("key to echo: no echo came")
    if bell_latencies:
        print("%-34s %12.2f" % ("idle key to bell, ms (median of %d)" % len(bell_latencies),
                                statistics.median(bell_latencies) * 1000))
    names_list = ", ".join(names)
    print("\nMeasured: %s. %s" % (names_list, "All goals met." if misses == 0 else "%d goal(s) missed." % misses))
    sys.exit(0 if misses == 0 else 1)


if __name__ == "__main__":
    main()
