#!/usr/bin/env python3
"""The cost of `leavemsg-admin watch` for each message at two sizes of
MESSAGE.TXT, beside a floor in C (watch_floor.c) in the same run, and the
longest wait of a desk's append for its lock while a reader reads the whole
file (the watch's first scan, list, list --json).

    python3 bench/watch_bench.py build/leavemsg-admin [--sizes 10000,1000000] [--messages 200]

For each size, the watch (--state, --exec true) and the floor follow the file
while messages are appended one at a time under the exclusive lock, as the
desk appends them; the CPU time each spends (from /proc/PID/schedstat) is
divided by the number of messages. Goals: the watch's cost a message at the
largest size at most 1.5 times its cost at the smallest (flat in the file's
size), no append waits more than 10 ms for its lock behind a reader, and the
watch's first scan of a file as large with one unclosed quote at its start
peaks at no more than 16 MB.
Exit status 0 when every goal is met, 1 when one is missed, 2 when the run
could not be measured.
"""
import argparse
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from list_bench import record, write_messages
from c_tools import build_c_tools

FLAT_RATIO_GOAL = 1.5
LOCK_WAIT_GOAL_MS = 10.0
DAMAGED_PEAK_GOAL_MB = 16.0
HERE = os.path.dirname(os.path.abspath(__file__))


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for %s" % what)
        time.sleep(0.001)


def cpu_seconds(pid):
    """Time the process has spent on a CPU, in seconds (all its threads)."""
    total = 0
    for thread in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/schedstat" % (pid, thread)) as f:
            total += int(f.read().split()[0])
    return total / 1e9


def peak_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def append_messages(path, first, count):
    """Appends as the desk does: the exclusive lock, the record at the end."""
    import random
    rng = random.Random(first)
    for number in range(first, first + count):
        data = record(number, rng).encode("ascii")
        fd = os.open(path, os.O_WRONLY | os.O_APPEND)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            os.write(fd, data)
        finally:
            os.close(fd)
        time.sleep(0.002)


def follow_cost(command, folder, state, ready, state_lines_before, messages, first):
    """CPU seconds a message and peak MB of a follower while `messages` come."""
    errors = open(os.path.join(folder, "follower.err"), "wb")
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=errors)
    try:
        ready(process)
        before_size = state_lines_before()
        start = cpu_seconds(process.pid)
        append_messages(os.path.join(folder, "MESSAGE.TXT"), first, messages)
        wait_until(lambda: os.path.getsize(state) >= before_size + 17 * messages, 60, "every message recorded")
        cost = (cpu_seconds(process.pid) - start) / messages
        return cost, peak_mb(process.pid)
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=30)
        errors.close()


def watch_ready(folder):
    def ready(process):
        wait_until(lambda: b"watching MESSAGE.TXT" in open(os.path.join(folder, "follower.err"), "rb").read(),
                   600, "the watch to start")
    return ready


def floor_ready(process):
    if process.stdout.readline() != b"ready\n":
        raise RuntimeError("the floor did not start")


def longest_lock_wait_ms(probe, folder, command, until_done):
    """The longest wait of the probe's exclusive lock while `command` runs."""
    prober = subprocess.Popen([probe, "MESSAGE.TXT"], cwd=folder, stdout=subprocess.PIPE)
    try:
        if prober.stdout.readline() != b"ready\n":
            raise RuntimeError("the lock probe did not start")
        started = time.monotonic()
        if command:
            until_done(command)
        else:
            time.sleep(1)
        seconds = time.monotonic() - started
    finally:
        prober.send_signal(signal.SIGTERM)
    longest_us, tries = (int(n) for n in prober.stdout.read().split())
    prober.wait()
    return longest_us / 1000.0, tries, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("admin", help="the built leavemsg-admin")
    parser.add_argument("--sizes", default="10000,1000000", help="numbers of messages in the file, smallest first")
    parser.add_argument("--messages", type=int, default=200, help="messages appended at each size")
    parser.add_argument("--cc", default=os.environ.get("CC", "cc"))
    arguments = parser.parse_args()
    admin = os.path.abspath(arguments.admin)
    sizes = [int(size) for size in arguments.sizes.split(",")]
    if not os.access(admin, os.X_OK):
        print("no program at %s" % admin, file=sys.stderr)
        return 2
    true = shutil.which("true")

    work = tempfile.mkdtemp(prefix="leavemsg-watch-bench-")
    try:
        tools = build_c_tools(arguments.cc, work, ("watch_floor", "lock_probe"))
        if tools is None:
            return 2
        floor, probe = tools["watch_floor"], tools["lock_probe"]

        print("watch --state --exec true and the C floor, %d messages appended at each size;" % arguments.messages)
        print("CPU time a message (the follower's own, from schedstat)")
        print("%10s %8s %14s %14s %8s %14s" % ("messages", "MB", "watch, ms", "floor, ms", "ratio", "watch peak, MB"))
        costs = []
        folder = None
        for size in sizes:
            folder = os.path.join(work, str(size))
            os.mkdir(folder)
            write_messages(os.path.join(folder, "MESSAGE.TXT"), size)
            size_mb = os.path.getsize(os.path.join(folder, "MESSAGE.TXT")) / 1e6
            state = os.path.join(folder, "watch.state")
            watch_cost, watch_mb = follow_cost(
                [admin, "watch", "--state", state, "--exec", true], folder, state, watch_ready(folder),
                lambda: os.path.getsize(state), arguments.messages, size + 1)
            floor_state = os.path.join(folder, "floor.state")
            floor_cost, _ = follow_cost(
                [floor, floor_state, true], folder, floor_state, floor_ready,
                lambda: os.path.getsize(floor_state), arguments.messages, size + 1 + arguments.messages)
            costs.append(watch_cost)
            print("%10d %8.0f %14.3f %14.3f %8.2f %14.1f" % (
                size, size_mb, watch_cost * 1e3, floor_cost * 1e3, watch_cost / floor_cost, watch_mb))
        flat = costs[-1] / costs[0]
        flat_met = flat <= FLAT_RATIO_GOAL
        print("the watch at %d / at %d messages: %.2f (goal <= %.1f) %s" % (
            sizes[-1], sizes[0], flat, FLAT_RATIO_GOAL, "met" if flat_met else "MISSED"))

        # The lock waits, in the largest file.
        def run_to_end(command):
            with open(os.devnull, "wb") as out:
                subprocess.run(command, cwd=folder, stdout=out, stderr=subprocess.DEVNULL, check=True)

        def first_scan(command):
            errors = os.path.join(folder, "scan.err")
            with open(errors, "wb") as err:
                process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=err)
            try:
                wait_until(lambda: b"watching" in open(errors, "rb").read(), 600, "the first scan")
            finally:
                process.send_signal(signal.SIGTERM)
                process.wait(timeout=30)

        print("\nthe longest wait of an append's exclusive lock (tried every ms) while a reader reads"
              " %d messages" % sizes[-1])
        print("%-26s %10s %8s %10s" % ("reader", "wait, ms", "tries", "reader, s"))
        wait_met = True
        for name, command, until_done in (("nothing (1 s)", None, None),
                                          ("watch, first scan", [admin, "watch"], first_scan),
                                          ("list", [admin, "list"], run_to_end),
                                          ("list --json", [admin, "list", "--json"], run_to_end)):
            longest, tries, seconds = longest_lock_wait_ms(probe, folder, command, until_done)
            met = longest <= LOCK_WAIT_GOAL_MS
            wait_met = wait_met and met
            print("%-26s %10.2f %8d %10.2f %s" % (name, longest, tries, seconds, "" if met else "MISSED"))
        print("goal: wait <= %.0f ms: %s" % (LOCK_WAIT_GOAL_MS, "met" if wait_met else "missed"))

        # A damaged file as large: one quote at its start that nothing closes.
        damaged = os.path.join(work, "damaged")
        os.mkdir(damaged)
        size = os.path.getsize(os.path.join(folder, "MESSAGE.TXT"))
        with open(os.path.join(damaged, "MESSAGE.TXT"), "wb") as f:
            f.write(b'"')
            block = b"no quote here, " * 65536
            for _ in range(size // len(block)):
                f.write(block)
        errors = os.path.join(damaged, "scan.err")
        with open(errors, "wb") as err:
            process = subprocess.Popen([admin, "watch"], cwd=damaged, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=err)
        try:
            wait_until(lambda: b"watching" in open(errors, "rb").read(), 600, "the first scan of the damaged file")
            damaged_mb = peak_mb(process.pid)
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=30)
        damaged_met = damaged_mb <= DAMAGED_PEAK_GOAL_MB
        print("\nthe watch's peak after its first scan of %.0f MB with one unclosed quote: %.1f MB (goal <= %.0f) %s" % (
            size / 1e6, damaged_mb, DAMAGED_PEAK_GOAL_MB, "met" if damaged_met else "MISSED"))
        return 0 if flat_met and wait_met and damaged_met else 1
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
