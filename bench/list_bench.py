#!/usr/bin/env python3
"""Time and peak memory of `leavemsg-admin list` on a large MESSAGE.TXT, beside a
streaming C reader of the same file (list_reader.c) in the same run.

    python3 bench/list_bench.py build/leavemsg-admin [--messages 200000] [--runs 5]

Goals: for the text form and for --json, the tool takes at most 2 times the C
reader's time and at most 16 MB of memory at its peak (maximum resident set
size). Exit status 0 when every goal is met, 1 when one is missed, 2 when the
run could not be measured.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

from c_tools import build_c_tools

TIME_RATIO_GOAL = 2.0
PEAK_MEMORY_GOAL_MB = 16.0
HERE = os.path.dirname(os.path.abspath(__file__))


def record(number, rng):
    """A record as the desk writes it: a padded sender or none, and 0-4 padded lines."""
    sender = "" if number % 9 == 0 else ("Visitor %d" % number).ljust(16)
    out = '"%s","%02d/%02d/%02d","%02d%02d"\r\n' % (
        sender, rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 99), rng.randint(0, 23), rng.randint(0, 59))
    filled = rng.randint(0, 4)
    for line in range(7):
        text = ("Line %d of message %d: please call back, about the parcel" % (line + 1, number)).ljust(67)
        out += '"%s"\r\n' % (text if line < filled else "")
    return out


def write_messages(path, count):
    rng = random.Random(1993)
    with open(path, "w", newline="") as f:
        for number in range(1, count + 1):
            f.write(record(number, rng))


def run(measure, command, folder, output_path):
    """Wall seconds and peak resident memory (MB) of one run, its output in a file."""
    with open(output_path, "wb") as out, open(os.path.join(folder, "MESSAGE.TXT"), "rb") as message_file:
        process = subprocess.run([measure, *command], cwd=folder, stdin=message_file, stdout=out,
                                 stderr=subprocess.PIPE, text=True)
    if process.returncode != 0:
        raise RuntimeError("%s ended with status %d: %s" % (command[0], process.returncode, process.stderr))
    seconds, kilobytes = process.stderr.split()[-2:]
    return float(seconds), int(kilobytes) / 1024.0


def best_of(runs, measure, command, folder, output_path):
    results = [run(measure, command, folder, output_path) for _ in range(runs)]
    return min(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("admin", help="the built leavemsg-admin")
    parser.add_argument("--messages", type=int, default=200000)
    parser.add_argument("--runs", type=int, default=5, help="runs of each; the fastest counts")
    parser.add_argument("--cc", default=os.environ.get("CC", "cc"))
    arguments = parser.parse_args()
    admin = os.path.abspath(arguments.admin)
    if not os.access(admin, os.X_OK):
        print("no program at %s" % admin, file=sys.stderr)
        return 2

    folder = tempfile.mkdtemp(prefix="leavemsg-list-bench-")
    try:
        tools = build_c_tools(arguments.cc, folder, ("list_reader", "run_measured"))
        if tools is None:
            return 2
        stick, measure = tools["list_reader"], tools["run_measured"]
        write_messages(os.path.join(folder, "MESSAGE.TXT"), arguments.messages)
        size_mb = os.path.getsize(os.path.join(folder, "MESSAGE.TXT")) / 1e6
        print("%d messages, %.1f MB; fastest of %d runs each, output to a file" % (
            arguments.messages, size_mb, arguments.runs))
        print("%-14s %12s %12s %8s %14s" % ("form", "list, s", "C reader, s", "ratio", "list peak, MB"))

        met = True
        for form in ([], ["--json"], ["--json-lines"]):
            name = form[0] if form else "text"
            tool_out = os.path.join(folder, "tool.out")
            stick_out = os.path.join(folder, "stick.out")
            tool_seconds, tool_mb = best_of(arguments.runs, measure, [admin, "list", *form], folder, tool_out)
            stick_seconds, _ = best_of(arguments.runs, measure, [stick, *form], folder, stick_out)
            if not filecmp_same(tool_out, stick_out):
                print("%s: the tool's output differs from the C reader's" % name, file=sys.stderr)
                return 2
            ratio = tool_seconds / stick_seconds
            goals = ratio <= TIME_RATIO_GOAL and tool_mb <= PEAK_MEMORY_GOAL_MB
            met = met and goals
            print("%-14s %12.3f %12.3f %8.2f %14.1f %s" % (
                name, tool_seconds, stick_seconds, ratio, tool_mb, "" if goals else "MISSED"))
        print("goals: ratio <= %.1f, peak <= %.0f MB: %s" % (
            TIME_RATIO_GOAL, PEAK_MEMORY_GOAL_MB, "met" if met else "missed"))
        return 0 if met else 1
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 2
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def filecmp_same(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            block_a, block_b = fa.read(1 << 20), fb.read(1 << 20)
            if block_a != block_b:
                return False
            if not block_a:
                return True


if __name__ == "__main__":
    sys.exit(main())
