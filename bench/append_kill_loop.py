#!/usr/bin/env python3
"""The kill -9 loop over the message file's append.

Each round starts a few writers (build/bench/append_kill_driver append) that
append to one MESSAGE.TXT at once, half their records as the desk does it and
half in small pieces, kills them all with SIGKILL after a random moment, and
then runs the check (append_kill_driver check): one more append, which must cut
off a torn end and keep it in MESSAGE.TXT.torn, and a look at every record.
A round whose check fails stops the loop with status 1.

    python3 bench/append_kill_loop.py [--seconds 60] [--writers 2] [--desk-only] [--build build]

--desk-only makes every record go as the desk appends it, in one write: the
figures then tell how often a kill tears such an append.

It is not part of the test run: it takes a minute and measures rather than
decides. The folder is a fresh one under /tmp (a real disk, so the flushes
cost what they cost at a desk), removed at the end unless a check failed;
--folder picks another, which is kept.
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# A round lets its writers run for up to this long before the kill.
LONGEST_RUN_SECONDS = 0.05
# The file is started afresh after this many records, so appends stay cheap.
MOST_RECORDS_KEPT = 2000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--writers", type=int, default=2)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--folder", default=None)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--desk-only", action="store_true")
    options = parser.parse_args()

    driver = os.path.join(options.build, "bench", "append_kill_driver")
    if not os.access(driver, os.X_OK):
        sys.exit(f"{driver} is missing: build it with cmake --build {options.build} --target append_kill_driver")
    folder = options.folder or tempfile.mkdtemp(prefix="leavemsg-kill-loop-")
    random.seed(options.seed)

    figures = {"rounds": 0, "records_appended": 0, "torn_found": 0, "torn_repaired": 0, "torn_bytes_kept": 0,
               "fresh_files": 0}
    records_before = 0
    deadline = time.monotonic() + options.seconds
    round_number = 0
    while time.monotonic() < deadline:
        round_number += 1
        mode = ["desk-only"] if options.desk_only else []
        writers = [subprocess.Popen([driver, "append", folder, str(round_number), str(w + 1)] + mode)
                   for w in range(options.writers)]
        time.sleep(random.uniform(0.0, LONGEST_RUN_SECONDS))
        for writer in writers:
            writer.send_signal(signal.SIGKILL)
        for writer in writers:
            writer.wait()

        check = subprocess.run([driver, "check", folder, str(round_number)], capture_output=True, text=True)
        if check.returncode != 0:
            print(check.stdout + check.stderr, end="")
            print(f"round {round_number}: the check failed; the files are in {folder}")
            sys.exit(1)
        result = json.loads(check.stdout)
        figures["rounds"] += 1
        figures["records_appended"] += result["records"] - records_before  # the check's own one included
        records_before = result["records"]
        if result["torn"]:
            figures["torn_found"] += 1
            figures["torn_repaired"] += 1  # the check passed: the append cut it off and kept it
            figures["torn_bytes_kept"] += result["torn_bytes"]
        if result["records"] >= MOST_RECORDS_KEPT:
            os.remove(os.path.join(folder, "MESSAGE.TXT"))
            figures["fresh_files"] += 1
            records_before = 0

    figures["seconds"] = options.seconds
    figures["writers"] = options.writers
    figures["desk_only"] = options.desk_only
    print(json.dumps(figures, indent=2))
    if options.folder is None:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
