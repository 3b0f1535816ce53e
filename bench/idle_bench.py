#!/usr/bin/env python3
"""Idle cost, clock lateness and key latency of leavemsg, beside a measuring stick.

Usage: python3 bench/idle_bench.py [build/leavemsg] [--seconds 20] [--keys 50] [--stick PATH]

Three programs run side by side in pseudo-terminals of 80x25 (TERM=xterm-256color):
leavemsg, the measuring stick (bench/stick_clock.c, the least a terminal clock can do:
one wakeup and one write of the changed digits a second, each behind an absolute cursor
address) and, when it is installed,
tty-clock -s. leavemsg gets a USR.SCR in a temporary folder, passes its splash, has
the status panel typed in (the time from each typed key to its echo is the key
latency) and then sits on the idle main screen while the script measures for each:
CPU time, wakeups, bytes to the terminal, write calls and the lateness of every
second the clock shows. Standard library only; exit status 0 when every goal is met,
1 when one is missed, 2 when the run could not be measured.
"""
import argparse
import ctypes
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from screen_text import COLUMNS, ROWS, ScreenText

CLOCK_ROW, CLOCK_COLUMN, CLOCK_LENGTH = 4, 66, 8  # hh:mm:ss, counted from 1
BURST_GAP_SECONDS = 0.2  # output after this much quiet starts a new tick
PR_SET_PDEATHSIG = 1
NANOSECONDS = 1_000_000_000

STICK = "stick"
LEAVEMSG = "leavemsg"
TTY_CLOCK = "tty-clock -s"

# The goals: absolute bounds, or "ratio" bounds against the stick in the same run.
GOALS = {
    "cpu_percent": ("ratio", 1.5),
    "wakeups_per_second": ("ratio", 1.2),
    "bytes_per_second": ("ratio", 1.25),
    "writes_per_tick": ("at most", 1.0),
    "lateness_median_ms": ("at most", 5.0),
    "stale_seconds": ("at most", 0),
    "skipped_seconds": ("at most", 0),
    "key_ms": ("under", 0.2),
}


class BenchFailure(Exception):
    """The run could not be measured (a program missing, a screen that never came)."""


def splash_image():
    """A USR.SCR: the 7-byte header and 4000 bytes of white-on-blue cells."""
    text = "leavemsg idle benchmark".center(ROWS * COLUMNS)
    cells = b"".join(bytes([ord(c), 0x1F]) for c in text)
    header = bytes([0xFD, 0x00, 0xB8, 0x00, 0x00]) + len(cells).to_bytes(2, "little")
    return header + cells


def seconds_of_day(clock_text):
    """hh:mm:ss as seconds since midnight, or None for anything else."""
    parts = clock_text.split(":")
    if len(parts) != 3 or not all(len(p) == 2 and p.isdigit() for p in parts):
        return None
    hours, minutes, seconds = (int(p) for p in parts)
    if hours > 23 or minutes > 59 or seconds > 59:
        return None
    return hours * 3600 + minutes * 60 + seconds


def local_second_of_day(unix_seconds):
    moment = time.localtime(unix_seconds)
    return moment.tm_hour * 3600 + moment.tm_min * 60 + moment.tm_sec


def set_parent_death_signal():
    """In a child: end when the bench ends, however it ends."""
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    except (OSError, AttributeError):
        pass


class Program:
    """One program on the slave side of a pseudo-terminal; we hold the master."""

    def __init__(self, name, argv, cwd, reads_clock_digits):
        self.name = name
        self.reads_clock_digits = reads_clock_digits
        environment = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        parent = os.getpid()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                set_parent_death_signal()
                if os.getppid() != parent:
                    os._exit(127)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                os.chdir(cwd)
                os.execvpe(argv[0], argv, environment)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.open = True
        self.exited = False
        self.output = bytearray()
        self.bytes_read = 0
        self.last_read_at = 0.0
        self.screen = ScreenText()
        self.shown_clock = None
        self.shows = []   # (clock text, arrival in CLOCK_REALTIME ns) for each new second shown
        self.bursts = []  # arrival in CLOCK_REALTIME ns of the first bytes after a quiet gap

    def take(self, now, wall_ns):
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            self.open = False
            return
        if wall_ns - (self.bursts[-1][1] if self.bursts else 0) > BURST_GAP_SECONDS * NANOSECONDS:
            self.bursts.append((wall_ns, wall_ns))
        else:
            self.bursts[-1] = (self.bursts[-1][0], wall_ns)
        self.bytes_read += len(data)
        self.output += data
        self.last_read_at = now
        self.screen.feed(data)
        clock = self.clock_text()
        if clock != self.shown_clock and seconds_of_day(clock) is not None:
            self.shows.append((clock, wall_ns))
        self.shown_clock = clock

    def clock_text(self):
        """What the clock's place on the screen shows now."""
        return self.screen.cells(CLOCK_ROW, CLOCK_COLUMN, CLOCK_LENGTH)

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

    def write_calls(self):
        """The write system calls the program has made (/proc/PID/io), or None."""
        try:
            with open("/proc/%d/io" % self.pid) as f:
                for line in f:
                    if line.startswith("syscw:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def stop(self):
        if not self.exited:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                done, _ = os.waitpid(self.pid, os.WNOHANG)
                if done:
                    break
                time.sleep(0.02)
            else:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            self.exited = True
        os.close(self.fd)


def pump(programs, timeout):
    """Reads whatever the programs wrote, waiting at most timeout seconds."""
    fds = {p.fd: p for p in programs if p.open}
    if not fds:
        time.sleep(timeout)
        return
    ready, _, _ = select.select(list(fds), [], [], timeout)
    now = time.perf_counter()
    wall_ns = time.clock_gettime_ns(time.CLOCK_REALTIME)
    for fd in ready:
        fds[fd].take(now, wall_ns)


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


def wait_for(programs, program, condition, limit):
    """Reads until condition(program) holds, for at most limit seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end and program.open:
        if condition(program):
            return True
        pump(programs, 0.05)
    return condition(program)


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


def lateness_figures(program, start_ns, end_ns):
    """How late, stale and complete the seconds a clock showed in [start_ns, end_ns] were.

    A shown second is late by the time from the true start of that second to the
    arrival of its bytes; it is stale when, at its arrival, another second has
    already begun. A second that began in the window (and had a whole second
    before its end to appear) but never appeared is skipped.
    """
    lateness_ms = []
    stale = 0
    shown = set()
    if program.reads_clock_digits:
        for clock, arrival in program.shows:
            if not start_ns <= arrival <= end_ns:
                continue
            shown_second = seconds_of_day(clock)
            current_second = local_second_of_day(arrival // NANOSECONDS)
            behind = (current_second - shown_second) % 86400
            if behind > 43200:
                behind -= 86400  # shown before it began
            stale += behind != 0
            shown.add(shown_second)
            lateness_ms.append((arrival % NANOSECONDS + behind * NANOSECONDS) / 1e6)
        first = -(-start_ns // NANOSECONDS)
        last = end_ns // NANOSECONDS - 1
        expected = {local_second_of_day(s) for s in range(first, last + 1)}
        skipped = len(expected - shown)
    else:
        # Digits that cannot be read back (tty-clock's big blocks): the arrival of
        # each tick's output after the start of its second, taken as the second shown.
        lateness_ms = [(first % NANOSECONDS) / 1e6 for first, _ in program.bursts
                       if start_ns <= first <= end_ns]
        stale = skipped = None
    return {
        "lateness_median_ms": statistics.median(lateness_ms) if lateness_ms else None,
        "lateness_max_ms": max(lateness_ms) if lateness_ms else None,
        "stale_seconds": stale,
        "skipped_seconds": skipped,
    }


def count_writes_with_strace(programs, seconds):
    """Write calls per second of each program, by strace attached for seconds, or {}."""
    strace = shutil.which("strace")
    if strace is None:
        return {}
    tracers = {}
    for p in programs:
        output = tempfile.NamedTemporaryFile(prefix="bench-strace-", delete=False)
        output.close()
        tracer = subprocess.Popen([strace, "-f", "-c", "-e", "trace=write", "-o", output.name,
                                   "-p", str(p.pid)], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        tracers[p.name] = (tracer, output.name)
    pump_for(programs, 1.0)  # let the tracers attach
    pump_for(programs, seconds)
    figures = {}
    for name, (tracer, path) in tracers.items():
        tracer.send_signal(signal.SIGINT)
        try:
            tracer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            tracer.kill()
            tracer.wait()
        with open(path) as f:
            for line in f:
                columns = line.split()
                if columns and columns[-1] == "write":
                    figures[name] = int(columns[3]) / (seconds + 1.0)
        os.unlink(path)
    return figures


def measure_idle(programs, seconds):
    def sample(p):
        return p.cpu_seconds(), p.wakeups(), p.bytes_read, p.write_calls()

    before = {p.name: sample(p) for p in programs}
    start_ns = time.clock_gettime_ns(time.CLOCK_REALTIME)
    started = time.monotonic()
    pump_for(programs, seconds)
    elapsed = time.monotonic() - started
    end_ns = time.clock_gettime_ns(time.CLOCK_REALTIME)
    after = {p.name: sample(p) for p in programs}
    figures = {}
    for p in programs:
        cpu, wakeups, written, writes = before[p.name]
        cpu_after, wakeups_after, written_after, writes_after = after[p.name]
        figures[p.name] = {
            "cpu_percent": 100 * (cpu_after - cpu) / elapsed,
            "wakeups_per_second": (wakeups_after - wakeups) / elapsed,
            "bytes_per_second": (written_after - written) / elapsed,
            "writes_per_tick": (writes_after - writes) / elapsed if writes is not None else None,
        }
        figures[p.name].update(lateness_figures(p, start_ns, end_ns))
    if any(f["writes_per_tick"] is None for f in figures.values()):
        print("/proc/PID/io is not readable here; counting write calls with strace for 5 s ...")
        traced = count_writes_with_strace(programs, 5.0)
        for name, f in figures.items():
            f["writes_per_tick"] = traced.get(name)
    return figures


def stick_program(explicit, leavemsg_path, folder):
    """The measuring stick: --stick, the one CMake built beside leavemsg, or built now with cc."""
    if explicit:
        return os.path.abspath(explicit)
    built = os.path.join(os.path.dirname(leavemsg_path), "bench", "stick_clock")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stick_clock.c")
    if os.access(built, os.X_OK) and os.path.getmtime(built) >= os.path.getmtime(source):
        return built
    compiler = shutil.which(os.environ.get("CC", "cc"))
    if compiler is None:
        raise BenchFailure("no C compiler (cc) to build the measuring stick %s" % source)
    target = os.path.join(folder, "stick_clock")
    result = subprocess.run([compiler, "-std=c11", "-O2", "-o", target, source],
                            capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise BenchFailure("the measuring stick did not build:\n" + result.stderr)
    return target


def drive_leavemsg(programs, leavemsg, keys):
    """From the splash to the idle main screen; returns the key-to-echo latencies."""
    print("Waiting for the splash to pass and the status entry to open ...")
    if not wait_for(programs, leavemsg, lambda p: "Name:" in p.screen.text(), 15):
        raise BenchFailure("leavemsg did not reach its status entry (no 'Name:' on the screen)")
    pump_until_quiet(programs, leavemsg, 0.3)

    # Key latency: each character typed into the owner's name, then rubbed out
    # again, is one screen change; the clock stands still meanwhile.
    latencies = []
    for i in range(keys):
        key = b"x" if i % 2 == 0 else b"\x7f"
        latency = key_latency(programs, leavemsg, key)
        if latency is not None:
            latencies.append(latency)
    if keys % 2:
        leavemsg.send(b"\x7f")

    for answer in (b"Bench", b"Lab 3", b"5 pm", b"ext 42"):
        leavemsg.send(answer + b"\r")
        pump_until_quiet(programs, leavemsg, 0.1)
    return latencies


def echo_floor_latencies(folder, keys):
    """Key to echo through cat on a raw pty: what the pty and this script cost on their own."""
    echo = Program("cat", ["sh", "-c", "stty raw -echo && exec cat"], folder, reads_clock_digits=False)
    try:
        pump_for([echo], 0.3)
        latencies = [key_latency([echo], echo, b"x") for _ in range(keys)]
        return [l for l in latencies if l is not None]
    finally:
        echo.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", nargs="?", default="build/leavemsg")
    parser.add_argument("--seconds", type=float, default=20.0, help="length of the idle measurement")
    parser.add_argument("--keys", type=int, default=50, help="keys typed for the latency")
    parser.add_argument("--stick", help="a built stick_clock (default: build it with cc)")
    args = parser.parse_args()

    # A SIGTERM or SIGHUP to the bench still stops every program it started.
    for ending in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, lambda number, frame: sys.exit(128 + number))

    leavemsg_path = os.path.abspath(args.program)
    if not os.access(leavemsg_path, os.X_OK):
        print("no program at %s: build it first (cmake --build build)" % leavemsg_path, file=sys.stderr)
        return 2
    tty_clock = shutil.which("tty-clock")
    if tty_clock is None:
        print("tty-clock is not installed (scripts/install-deps.sh --with-bench); "
              "measuring leavemsg beside the stick only.\n")

    folder = tempfile.mkdtemp(prefix="leavemsg-bench-")
    programs = []
    try:
        stick_path = stick_program(args.stick, leavemsg_path, folder)
        with open(os.path.join(folder, "USR.SCR"), "wb") as f:
            f.write(splash_image())
        leavemsg = Program(LEAVEMSG, [leavemsg_path], folder, reads_clock_digits=True)
        programs.append(leavemsg)
        programs.append(Program(STICK, [stick_path], folder, reads_clock_digits=True))
        if tty_clock:
            programs.append(Program(TTY_CLOCK, [tty_clock, "-s"], folder, reads_clock_digits=False))

        latencies = drive_leavemsg(programs, leavemsg, args.keys)
        for p in programs[:2]:
            if not wait_for(programs, p, lambda q: seconds_of_day(q.clock_text()) is not None, 5):
                raise BenchFailure("%s shows no clock at row %d, column %d: %r"
                                   % (p.name, CLOCK_ROW, CLOCK_COLUMN, p.clock_text()))
        pump_for(programs, 2.0)  # let all settle into their idle rhythm
        if not all(p.open for p in programs):
            raise BenchFailure("ended before the measurement: " +
                               ", ".join(p.name for p in programs if not p.open))

        print("Measuring %g seconds idle ..." % args.seconds)
        idle = measure_idle(programs, args.seconds)

        # A key that is no command beeps at once, even while the idle loop sleeps.
        bell_latencies = [l for l in (key_latency(programs, leavemsg, b"x", b"\x07") for _ in range(20))
                          if l is not None]
        echo_floor = echo_floor_latencies(folder, args.keys)
    except BenchFailure as failure:
        print("bench: %s" % failure, file=sys.stderr)
        return 2
    finally:
        for p in programs:
            p.stop()
        shutil.rmtree(folder, ignore_errors=True)

    return report(idle, latencies, bell_latencies, echo_floor, args, [p.name for p in programs])


def goal_met(key, mine, stick):
    kind, bound = GOALS[key]
    if mine is None:
        return False
    if kind == "ratio":
        return stick is not None and stick > 0 and mine <= bound * stick
    if kind == "under":
        return mine < bound
    return mine <= bound


def goal_text(key):
    kind, bound = GOALS[key]
    if kind == "ratio":
        return "<= %gx stick" % bound
    return ("< %g" if kind == "under" else "<= %g") % bound


def report(idle, latencies, bell_latencies, echo_floor, args, names):
    # label, figure, format, and whether a ratio to the stick says something (costs do,
    # lateness and counts of seconds are judged on their own)
    rows = [
        ("idle CPU, % of a core", "cpu_percent", "%.4f", True),
        ("wakeups per second", "wakeups_per_second", "%.2f", True),
        ("bytes to the terminal per second", "bytes_per_second", "%.2f", True),
        ("write calls per tick", "writes_per_tick", "%.2f", True),
        ("shown second late, ms (median)", "lateness_median_ms", "%.2f", False),
        ("shown second late, ms (max)", "lateness_max_ms", "%.2f", False),
        ("stale seconds shown", "stale_seconds", "%d", False),
        ("seconds skipped", "skipped_seconds", "%d", False),
    ]
    others = [n for n in names if n != LEAVEMSG]
    ratio_names = [n for n in names if n != STICK]

    def cell(value, form):
        return "-" if value is None else form % value

    def ratio(mine, stick):
        return "%.2f" % (mine / stick) if mine is not None and stick else "-"

    print()
    print("Idle for %g s at %dx%d, TERM=xterm-256color; ratios against the stick of the same run"
          % (args.seconds, COLUMNS, ROWS))
    header = "%-34s %10s" % ("", LEAVEMSG) + "".join(" %12s" % n for n in others)
    header += "".join(" %10s" % ("%s/stick" % ("leavemsg" if n == LEAVEMSG else "tty-clock"))
                      for n in ratio_names)
    header += " %14s %5s" % ("goal", "")
    print(header.rstrip())
    misses = []
    for label, key, form, with_ratio in rows:
        mine = idle[LEAVEMSG][key]
        stick = idle[STICK][key]
        line = "%-34s %10s" % (label, cell(mine, form))
        line += "".join(" %12s" % cell(idle[n][key], form) for n in others)
        line += "".join(" %10s" % (ratio(idle[n][key], stick) if with_ratio else "-")
                        for n in ratio_names)
        if key in GOALS:
            ok = goal_met(key, mine, stick)
            if not ok:
                misses.append(label)
            line += " %14s %5s" % (goal_text(key), "ok" if ok else "MISS")
        print(line)
    if latencies:
        median_ms = statistics.median(latencies) * 1000
        ok = goal_met("key_ms", median_ms, None)
        if not ok:
            misses.append("key to echo")
        line = "%-34s %10.3f" % ("key to echo, ms (median of %d)" % len(latencies), median_ms)
        line += "".join(" %12s" % "-" for _ in others) + "".join(" %10s" % "-" for _ in ratio_names)
        line += " %14s %5s" % (goal_text("key_ms"), "ok" if ok else "MISS")
        print(line)
        print("%-34s %10.3f" % ("key to echo, ms (slowest)", max(latencies) * 1000))
    else:
        misses.append("key to echo")
        print("key to echo: no echo came")
    if bell_latencies:
        print("%-34s %10.3f" % ("idle key to bell, ms (median of %d)" % len(bell_latencies),
                                statistics.median(bell_latencies) * 1000))
    if echo_floor:
        print("%-34s %10.3f" % ("the same through cat, ms (median)", statistics.median(echo_floor) * 1000))
    if TTY_CLOCK in idle:
        print("\n(tty-clock's big digits are not read back: its lateness is the arrival of each")
        print(" tick's output after the start of its second.)")
    stick_late = idle[STICK]["lateness_median_ms"]
    if stick_late is None or stick_late > GOALS["lateness_median_ms"][1]:
        print("\nwarning: the stick itself is late (%s ms): the machine is busy, the figures are "
              "not fair." % cell(stick_late, "%.2f"))
    print("\nMeasured: %s. %s" % (", ".join(names), "All goals met." if not misses else
                                  "%d goal(s) missed: %s." % (len(misses), "; ".join(misses))))
    return 0 if not misses else 1


if __name__ == "__main__":
    sys.exit(main())
