#!/usr/bin/env python3
"""What the desk's append and `leavemsg-admin delete 1` cost as MESSAGE.TXT grows, each beside
a small C floor measured in the same run.

    python3 bench/file_scale_bench.py build [--sizes 10,10000,1000000] [--appends 50] [--runs 3]

BUILD is the build folder (it holds leavemsg-admin and bench/append_timer). For each size a
MESSAGE.TXT of that many desk records is written, then:
  - the desk's append (bench/append_timer: MessageFile::appendRecord in a loop, the first append
    and the median of the rest) beside append_floor.c (open(O_APPEND), write, fsync, close);
  - `leavemsg-admin delete 1` beside delete_floor.c (the file streamed through a fixed buffer
    into a new one without its first record, fsync, rename), both timed and their peak memory
    taken by run_measured.c, the fastest of --runs each.
Goals (the delete's time from 10^4 records on, where the file and not the program's start is
measured): the append, over its floor at the same moment, at the largest size at most 1.5 times
the same at the smallest (the append itself is an fsync, whose cost wanders with the disk); delete 1
at most 2 times its floor and at most 16 MB at its peak, at every size; and list, list --json and
delete 1 of a file of one message and an unclosed quote of 200 MB (--damaged-mb) at most 16 MB at
their peak. Exit status 0 when
every goal is met, 1 when one is missed, 2 when the run could not be measured.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from c_tools import build_c_tools

APPEND_GROWTH_GOAL = 1.5
DELETE_RATIO_GOAL = 2.0
DELETE_PEAK_GOAL_MB = 16.0
DELETE_GOAL_FROM = 10000  # records
ROUNDS = 10  # turns of the append and its floor at each size
HERE = os.path.dirname(os.path.abspath(__file__))


def record(number):
    out = '"%s","12/24/26","%04d"\r\n' % (("Visitor %d" % number).ljust(16)[:16], number % 2400)
    for line in range(7):
        text = ("Line %d of message %d: please call back" % (line + 1, number)).ljust(67) if line < 2 else ""
        out += '"%s"\r\n' % text
    return out


def write_messages(path, count):
    with open(path, "w", newline="") as f:
        block = []
        for number in range(1, count + 1):
            block.append(record(number))
            if len(block) == 10000:
                f.write("".join(block))
                block = []
        f.write("".join(block))


def measured(measure, command, folder):
    """Wall seconds and peak resident memory (MB) of one run."""
    process = subprocess.run([measure, *command], cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
    if process.returncode != 0:
        raise RuntimeError("%s ended with status %d: %s" % (command[0], process.returncode, process.stderr))
    seconds, kilobytes = process.stderr.split()[-2:]
    return float(seconds), int(kilobytes) / 1024.0


def output_of(command, folder):
    process = subprocess.run(command, cwd=folder, capture_output=True, text=True)
    if process.returncode != 0:
        raise RuntimeError("%s ended with status %d: %s" % (command[0], process.returncode, process.stderr))
    return [float(value) for value in process.stdout.split()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder")
    parser.add_argument("--sizes", default="10,10000,1000000", help="record counts, smallest first")
    parser.add_argument("--appends", type=int, default=50, help="appends timed at each size")
    parser.add_argument("--runs", type=int, default=3, help="runs of each delete; the fastest counts")
    parser.add_argument("--damaged-mb", type=int, default=200, help="size of the damaged file; 0: none")
    parser.add_argument("--cc", default=os.environ.get("CC", "cc"))
    arguments = parser.parse_args()
    admin = os.path.abspath(os.path.join(arguments.build, "leavemsg-admin"))
    timer = os.path.abspath(os.path.join(arguments.build, "bench", "append_timer"))
    for program in (admin, timer):
        if not os.access(program, os.X_OK):
            print("no program at %s" % program, file=sys.stderr)
            return 2
    sizes = [int(size) for size in arguments.sizes.split(",")]

    folder = tempfile.mkdtemp(prefix="leavemsg-scale-bench-", dir=os.environ.get("TMPDIR", "/var/tmp"))
    try:
        tools = build_c_tools(arguments.cc, folder, ("append_floor", "delete_floor", "run_measured"))
        if tools is None:
            return 2
        path = os.path.join(folder, "MESSAGE.TXT")
        print("%10s %9s | %12s %12s %12s | %10s %10s %7s %10s %10s" % (
            "records", "MB", "append 1st", "append", "floor", "delete 1", "floor", "ratio", "peak MB",
            "floor MB"))
        appends = {}
        met = True
        for size in sizes:
            write_messages(path, size)
            size_mb = os.path.getsize(path) / 1e6
            floor_path = os.path.join(folder, "FLOOR.TXT")
            shutil.copyfile(path, floor_path)
            # The first append reads the file another program wrote; then the append and the
            # floor take turns, a few appends each, so that both meet the disk in the same state.
            first, _ = output_of([timer, path, "1"], folder)
            steady_runs, floor_runs = [], []
            for _ in range(ROUNDS):
                steady_runs.append(output_of([timer, path, str(arguments.appends // ROUNDS + 1)], folder)[1])
                floor_runs.append(output_of([tools["append_floor"], floor_path, str(arguments.appends // ROUNDS)],
                                            folder)[0])
            os.remove(floor_path)
            steady = sorted(steady_runs)[len(steady_runs) // 2]
            append_floor = sorted(floor_runs)[len(floor_runs) // 2]
            # Measured against the floor at the same moment: fsync's cost wanders with the disk.
            appends[size] = steady / append_floor

            write_messages(path, size)
            delete = []
            floor = []
            for _ in range(arguments.runs):
                delete.append(measured(tools["run_measured"], [admin, "delete", "1"], folder))
                floor.append(measured(tools["run_measured"], [tools["delete_floor"], path], folder))
            delete_seconds = min(d[0] for d in delete)
            delete_mb = max(d[1] for d in delete)
            floor_seconds = min(f[0] for f in floor)
            floor_mb = max(f[1] for f in floor)
            ratio = delete_seconds / floor_seconds
            # Below 10^4 records both are mostly their start and two fsyncs: a C++ program's
            # libraries take about a millisecond more to load than a C one's, so the time goal
            # holds from there on (the memory goal everywhere).
            goals = (ratio <= DELETE_RATIO_GOAL or size < DELETE_GOAL_FROM) and delete_mb <= DELETE_PEAK_GOAL_MB
            met = met and goals
            print("%10d %9.1f | %9.3f ms %9.3f ms %9.3f ms | %8.1f ms %7.1f ms %7.2f %10.1f %10.1f %s" % (
                size, size_mb, first, steady, append_floor, delete_seconds * 1e3, floor_seconds * 1e3, ratio,
                delete_mb, floor_mb, "" if goals else "MISSED"))
        # A damaged file: one message, then an opening quote that never closes and the rest of
        # the file inside it. list and delete 1 must stay in the same small memory.
        if arguments.damaged_mb > 0:
            with open(path, "w", newline="") as f:
                f.write(record(1) + '"')
                chunk = "x" * (1 << 20)
                for _ in range(arguments.damaged_mb):
                    f.write(chunk)
            for command in (["list"], ["list", "--json"], ["delete", "1"]):
                seconds, peak = measured(tools["run_measured"], [admin, *command], folder)
                goals = peak <= DELETE_PEAK_GOAL_MB
                met = met and goals
                print("one unclosed quote in %d MB: %-12s %8.1f ms, peak %5.1f MB (goal <= %.0f MB) %s" % (
                    arguments.damaged_mb, " ".join(command), seconds * 1e3, peak, DELETE_PEAK_GOAL_MB,
                    "" if goals else "MISSED"))
        growth = appends[sizes[-1]] / appends[sizes[0]]
        met = met and growth <= APPEND_GROWTH_GOAL
        print("append / floor: %s; at %d records over at %d: %.2f (goal <= %.1f)" % (
            ", ".join("%.2f" % appends[size] for size in sizes), sizes[-1], sizes[0], growth, APPEND_GROWTH_GOAL))
        print("goals: delete 1 <= %.0fx its floor and <= %.0f MB; append growth <= %.1f: %s" % (
            DELETE_RATIO_GOAL, DELETE_PEAK_GOAL_MB, APPEND_GROWTH_GOAL, "met" if met else "missed"))
        return 0 if met else 1
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
