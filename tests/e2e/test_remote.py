"""The owner away from the desk: leavemsg-admin watch, list, delete and clear
beside the desk program running in tmux."""
import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

from tmuxdriver import BUILD_DIR, LEAVEMSG_ADMIN, MENU, ProgramTest, read_text, record_bytes, wait_until

APPEND_MESSAGES = os.path.abspath(os.path.join(BUILD_DIR, "tests", "append_messages"))
NOTIFY_RECIPES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "notify.md")
SECRET = "Sesame 42"

# The command the watch runs for each message: it adds the JSON object it is
# given on its input to a file, one a line; for a sender named "Fails" it then
# ends with status 3, for one named "Slow" it takes its time first (and says
# so in a file beside it).
COLLECTOR = r'''
import json, sys, time
message = json.loads(sys.stdin.read())
if message["sender"] == "Slow":
    open(sys.argv[1] + ".slow", "a").close()
    time.sleep(1)
with open(sys.argv[1], "a") as out:
    out.write(json.dumps(message) + "\n")
sys.exit(3 if message["sender"] == "Fails" else 0)
'''

# One record as the desk writes it, the whole bytes of a well-formed file.
RECORD = re.compile(rb'"([^"]{16}|)","\d\d/\d\d/\d\d","\d{4}"\r\n(?:"(?:[^"]{67}|)"\r\n){7}')


def recipe_script(name):
    """The shell script of docs/notify.md whose second line names it."""
    with open(NOTIFY_RECIPES) as f:
        blocks = re.findall(r"^```sh\n(.*?)^```$", f.read(), re.S | re.M)
    scripts = [b for b in blocks if b.startswith("#!/bin/sh\n# %s:" % name)]
    if len(scripts) != 1:
        raise AssertionError("docs/notify.md has %d scripts named %s" % (len(scripts), name))
    return scripts[0]


def senders_of(data):
    """The senders of a file's records, checking that it is nothing but whole desk records."""
    senders = []
    at = 0
    while at < len(data):
        match = RECORD.match(data, at)
        if not match:
            raise AssertionError("not a whole record at byte %d: %r" % (at, data[at:at + 80]))
        senders.append(match.group(1).decode().rstrip())
        at = match.end()
    return senders


class RemoteTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.watches = []
        self.write("PW.TXT", '"%s"\r\n' % SECRET)
        self.write("collector.py", COLLECTOR)

    def tearDown(self):
        for watch in self.watches:
            if watch.poll() is None:
                watch.kill()
            watch.wait()
        super().tearDown()

    def path(self, name):
        return os.path.join(self.folder, name)

    def admin(self, *arguments):
        return subprocess.run([LEAVEMSG_ADMIN, *arguments], cwd=self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30)

    def start_watch(self, *arguments, env=None):
        """leavemsg-admin watch, once it says that it is watching."""
        number = len(self.watches)
        err = self.path("watch-%d.err" % number)
        with open(self.path("watch-%d.out" % number), "wb") as out, open(err, "wb") as errors:
            watch = subprocess.Popen([LEAVEMSG_ADMIN, "watch", *arguments], cwd=self.folder, env=env,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=errors)
        self.watches.append(watch)
        wait_until(lambda: "watching MESSAGE.TXT" in read_text(err), 10, "the watch to start")
        return watch

    def watch_output(self, number=0):
        return read_text(self.path("watch-%d.out" % number))

    def watch_errors(self, number=0):
        return read_text(self.path("watch-%d.err" % number))

    def collected(self):
        """The objects the command was given, each line once it is whole."""
        return [json.loads(line) for line in read_text(self.path("got.jsonl")).split("\n")[:-1]]

    def wait_collected(self, count, timeout, what):
        return wait_until(lambda: len(self.collected()) >= count and self.collected(), timeout, what)

    def append(self, first, count):
        """The desk's own append, run `count` times by the helper program."""
        subprocess.run([APPEND_MESSAGES, str(first), str(count)], cwd=self.folder, check=True, timeout=60)

    # At the desk

    def leave_message(self, s, sender, line, count):
        s.leave_message(sender, line)
        confirmed = time.monotonic()
        s.wait_for(lambda r: "Number of Messages: %d" % count in r[20], what="the count of %d" % count)
        return confirmed

    def delete_all_at_the_desk_and_start_over(self, s):
        s.open_private_menu(SECRET)
        s.literal("D")
        s.wait_for_text("Are you Sure (Y/N)?")
        s.literal("Y")
        s.wait_for(lambda r: MENU in r[16] and "Number of Messages: 0" in r[20], what="the menu after deleting")
        self.assertFalse(self.exists("MESSAGE.TXT"))
        s.literal("S")
        s.wait_for(lambda r: r[16].startswith("     Name:") and "Ann" not in r[16], what="the fresh panel")
        for text in ("Ann", "Lab 2", "3pm", "ext 42"):
            s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda r: "ext 42" in r[20], what="the main screen again")

    def assert_collected(self, expected):
        """(number, sender, first line) of each object the command was given, in order."""
        got = self.collected()
        self.assertEqual([(m["number"], m["sender"], m["lines"][0]) for m in got], expected)
        for message in got:
            self.assertEqual(sorted(message), ["date", "id", "lines", "number", "sender", "time"])
            self.assertEqual(message["lines"][1:], [""] * 6)

    def test_a_watch_hands_each_message_to_its_command_through_delete_and_restart(self):
        s = self.start_at_main_screen()
        exec_collector = ["--exec", sys.executable, self.path("collector.py"), self.path("got.jsonl")]
        watch = self.start_watch("--state", "watch.state", *exec_collector)

        for count, (sender, line) in enumerate([("Bob", "Call me"), ("Cy", "At the door"),
                                                ("", "no name given")], start=1):
            confirmed = self.leave_message(s, sender, line, count)
            # Within 2 s of the visitor's Y.
            self.wait_collected(count, confirmed + 2.0 - time.monotonic(), "message %d to reach the command" % count)
        self.assert_collected([(1, "Bob", "Call me"), (2, "Cy", "At the door"), (3, "", "no name given")])

        # D at the desk removes the file; the next message starts it again.
        self.delete_all_at_the_desk_and_start_over(s)
        self.leave_message(s, "Dee", "After the delete", 1)
        self.wait_collected(4, 2.0, "the message after the delete")

        # Killed without warning once it has recorded the message it handed
        # over, and started again: the message left meanwhile comes, and
        # nothing before it comes again.
        wait_until(lambda: read_text(self.path("watch.state")).count("\n") == 2, 5, "the state of one message")
        watch.kill()
        watch.wait()
        self.leave_message(s, "Eve", "While nobody watched", 2)
        self.start_watch("--state", "watch.state", *exec_collector)
        self.wait_collected(5, 2.0, "the message left while the watch was down")
        self.leave_message(s, "Fay", "After the restart", 3)
        self.wait_collected(6, 2.0, "the message after the restart")
        self.assert_collected([(1, "Bob", "Call me"), (2, "Cy", "At the door"), (3, "", "no name given"),
                               (1, "Dee", "After the delete"), (2, "Eve", "While nobody watched"),
                               (3, "Fay", "After the restart")])
        self.assertEqual(self.watch_errors(0).count("\n"), 1, self.watch_errors(0))
        self.assertEqual(self.watch_output(0), "")

    def test_a_failing_or_slow_command_does_not_stop_the_watch(self):
        self.start_watch("--exec", sys.executable, self.path("collector.py"), self.path("got.jsonl"))
        self.write("MESSAGE.TXT", record_bytes("Fails", "04/12/93", "0915", ["one"])
                   + record_bytes("Slow", "04/12/93", "0916", ["two"]))
        self.append(3, 1)
        got = self.wait_collected(3, 10, "all three messages")
        self.assertEqual([(m["number"], m["sender"]) for m in got], [(1, "Fails"), (2, "Slow"), (3, "Visitor 3")])
        self.assertIn("message 1: %s ended with status 3" % sys.executable, self.watch_errors())
        self.assertNotIn("message 2", self.watch_errors())

        # A command that can no longer be started is reported for each message, and the watch goes on.
        going = self.path("going-command")
        self.write("going-command", "#!/bin/sh\nexit 0\n")
        os.chmod(going, 0o755)
        self.start_watch("--exec", going)
        os.remove(going)
        self.append(4, 1)
        wait_until(lambda: "message 4: %s could not be started: " % going in self.watch_errors(1), 5,
                   "the report of the missing command")
        self.assertIsNone(self.watches[1].poll())

    def test_a_command_that_cannot_be_run_stops_the_watch_before_it_starts(self):
        self.write("not-executable", "#!/bin/sh\nexit 0\n")
        os.chmod(self.path("not-executable"), 0o644)
        os.mkdir(self.path("a-folder"))
        empty_path = dict(os.environ, PATH=self.path("a-folder"))
        cases = [
            (["no-such-command"], None, "no-such-command cannot be run: not found in PATH"),
            ([self.path("no-such-command")], None, "no-such-command cannot be run: the file was not found"),
            ([self.path("a-folder")], None, "a-folder cannot be run: it is not a regular file"),
            (["sh", "-c", "cat"], empty_path, "sh cannot be run: not found in PATH"),
            # Not even root may run a file that no one may run.
            ([self.path("not-executable")], None, "not-executable cannot be run: access was denied"),
        ]
        for command, env, reason in cases:
            with self.subTest(command=command):
                result = subprocess.run([LEAVEMSG_ADMIN, "watch", "--exec", *command], cwd=self.folder, env=env,
                                        capture_output=True, stdin=subprocess.DEVNULL, timeout=10)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("leavemsg-admin watch: ", result.stderr.decode())
                self.assertIn(reason, result.stderr.decode())
                self.assertNotIn("watching", result.stderr.decode())

    def append_bytes(self, data):
        with open(self.path("MESSAGE.TXT"), "ab") as f:
            f.write(data)

    def test_the_same_message_again_after_a_delete_comes_while_the_watch_is_busy(self):
        # The watch is busy with the message (its command takes a second) while
        # it is deleted and the very same message is left again.
        same = record_bytes("Slow", "04/12/93", "0915", ["the same"])
        self.start_watch("--exec", sys.executable, self.path("collector.py"), self.path("got.jsonl"))
        self.append_bytes(same)
        wait_until(lambda: self.exists("got.jsonl.slow"), 5, "the command to start")
        result = self.admin("delete", "1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.append_bytes(same)
        got = self.wait_collected(2, 10, "the same message again")
        self.assertEqual([(m["number"], m["sender"], m["lines"][0]) for m in got],
                         [(1, "Slow", "the same"), (1, "Slow", "the same")])
        # Alone in its file each time, it has the same id; left once more, the second one has its own.
        self.assertEqual(got[0]["id"], got[1]["id"])
        self.append_bytes(same)
        got = self.wait_collected(3, 10, "the same message a third time")
        listed = [json.loads(line) for line in self.admin("list", "--json-lines").stdout.splitlines()]
        self.assertEqual([m["id"] for m in listed], [got[1]["id"], got[2]["id"]])
        self.assertNotEqual(got[1]["id"], got[2]["id"])

    def test_a_message_deleted_before_the_watch_saw_it_repeats_none_before_it(self):
        # While the watch is busy with the first message, a second comes, is
        # deleted, and the very same comes again: the watch tells the one it
        # missed from the file it followed, then the new one, and nothing twice.
        first = record_bytes("Slow", "04/12/93", "0915", ["first"])
        same = record_bytes("Bob", "04/12/93", "0916", ["the same"])
        self.start_watch("--exec", sys.executable, self.path("collector.py"), self.path("got.jsonl"))
        self.append_bytes(first)
        wait_until(lambda: self.exists("got.jsonl.slow"), 5, "the command to start")
        self.append_bytes(same)
        result = self.admin("delete", "2")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.append_bytes(same)
        got = self.wait_collected(3, 10, "three messages")
        self.assertEqual([(m["number"], m["sender"], m["lines"][0]) for m in got],
                         [(1, "Slow", "first"), (2, "Bob", "the same"), (2, "Bob", "the same")])

    def test_the_same_message_again_after_a_delete_comes_after_a_restart(self):
        same = record_bytes("Ann", "04/12/93", "0915", ["the same"])
        other = record_bytes("Bob", "04/12/93", "0915", ["another"])
        watch = self.start_watch("--state", "watch.state")
        self.append_bytes(other + same)
        wait_until(lambda: self.watch_output(0).count("\n") == 2, 5, "two lines")
        watch.send_signal(signal.SIGTERM)
        self.assertEqual(watch.wait(timeout=10), 0)
        # While no watch runs: the last message deleted, and the very same one left again.
        result = self.admin("delete", "2")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.append_bytes(same)
        self.start_watch("--state", "watch.state")
        wait_until(lambda: self.watch_output(1).count("\n") == 1, 5, "the same message, new again")
        self.assertEqual(self.watch_output(1), "2. From Ann on 04/12/93 at 09:15: the same\n")
        # Nothing repeats when it starts once more.
        self.watches[1].send_signal(signal.SIGTERM)
        self.assertEqual(self.watches[1].wait(timeout=10), 0)
        self.start_watch("--state", "watch.state")
        self.assertIn("(2 messages there now)", self.watch_errors(2))
        self.append_bytes(other)
        wait_until(lambda: self.watch_output(2).count("\n") == 1, 5, "the next message")
        self.assertEqual(self.watch_output(2), "3. From Bob on 04/12/93 at 09:15: another\n")

    def test_the_state_grows_by_a_line_a_message(self):
        watch = self.start_watch("--state", "watch.state")
        self.append(1, 1)
        wait_until(lambda: self.watch_output().count("\n") == 1, 5, "the first line")
        wait_until(lambda: read_text(self.path("watch.state")).count("\n") == 2, 5, "the state of one message")
        before = os.stat(self.path("watch.state"))
        self.append(2, 3)
        wait_until(lambda: self.watch_output().count("\n") == 4, 5, "four lines")
        wait_until(lambda: read_text(self.path("watch.state")).count("\n") == 5, 5, "the state of four messages")
        after = os.stat(self.path("watch.state"))
        # The same file, three lines of a digest each added at its end.
        self.assertEqual((after.st_ino, after.st_size), (before.st_ino, before.st_size + 3 * 17))
        # A delete writes it whole again, as short as the list.
        result = self.admin("delete", "1", "2")
        self.assertEqual(result.returncode, 0, result.stderr)
        wait_until(lambda: read_text(self.path("watch.state")).count("\n") == 3, 5, "the state after the delete")
        self.assertIsNone(watch.poll())

    def test_printed_lines_follow_code_26_appends_deletes_and_clear(self):
        # Two messages before the watch starts: not announced, but counted.
        self.write("MESSAGE.TXT", record_bytes("Old one", "01/02/03", "0405", ["before"])
                   + record_bytes("Old two", "01/02/03", "0406", ["before too"]) + b"\x1a")
        self.start_watch()
        self.assertIn("(2 messages there now)", self.watch_errors())
        # The desk's append writes over the final code 26.
        self.append(1, 1)
        wait_until(lambda: self.watch_output().count("\n") == 1, 5, "the first line")
        self.assertEqual(self.watch_output(), "3. From Visitor 1 on 04/12/93 at 09:15: message 1\n")
        # A delete by number puts a new file in place: nothing repeats, and
        # the next message comes with its new number.
        result = self.admin("delete", "1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.append(2, 1)
        wait_until(lambda: self.watch_output().count("\n") == 2, 5, "the second line")
        self.assertTrue(self.watch_output().endswith("3. From Visitor 2 on 04/12/93 at 09:15: message 2\n"))
        # clear removes the file as D does.
        self.assertEqual(self.admin("clear").stdout, b"3 messages deleted.\n")
        self.append(3, 1)
        wait_until(lambda: self.watch_output().count("\n") == 3, 5, "the third line")
        self.assertTrue(self.watch_output().endswith("1. From Visitor 3 on 04/12/93 at 09:15: message 3\n"))

    def test_a_file_deleted_while_the_watch_was_stopped_holds_nothing_old(self):
        watch = self.start_watch("--state", "watch.state")
        self.append(1, 1)
        wait_until(lambda: self.watch_output(0).count("\n") == 1, 5, "the first line")
        watch.send_signal(signal.SIGTERM)
        self.assertEqual(watch.wait(timeout=10), 0)
        # Deleted at the desk while no watch ran; then the very same message again.
        os.remove(self.path("MESSAGE.TXT"))
        self.start_watch("--state", "watch.state")
        self.append(1, 1)
        wait_until(lambda: self.watch_output(1).count("\n") == 1, 5, "the same message, new again")
        self.assertEqual(self.watch_output(1), self.watch_output(0))

    def test_json_lines_from_list_and_from_watch_agree(self):
        self.start_watch("--json")
        self.append(1, 2)
        wait_until(lambda: self.watch_output().count("\n") == 2, 5, "two lines")
        listed = self.admin("list", "--json-lines")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.decode(), self.watch_output())
        first = json.loads(self.watch_output().splitlines()[0])
        self.assertRegex(first.pop("id"), r"^[0-9a-f]{12}$")
        self.assertEqual(first, {"number": 1, "sender": "Visitor 1", "date": "04/12/93", "time": "0915",
                                 "lines": ["message 1", "", "", "", "", "", ""]})

    def test_the_mail_and_notice_recipes_give_a_strangers_text_as_typed(self):
        """The scripts of docs/notify.md, run by the watch with stand-ins for
        sendmail and notify-send: the text reaches them as typed, and nothing of
        it is run."""
        tools = self.path("bin")
        os.mkdir(tools)
        for name, script in (("leavemsg-mail", recipe_script("leavemsg-mail")),
                             ("leavemsg-notify", recipe_script("leavemsg-notify")),
                             # The stand-ins keep what they are given: arguments, then input.
                             ("sendmail", '#!/bin/sh\nprintf "%s\\n" "$@" > "$OUT.mail-args"; cat > "$OUT.mail"\n'),
                             ("notify-send", '#!/bin/sh\nprintf "%s\\n" "$@" > "$OUT.notice-args"\n')):
            with open(os.path.join(tools, name), "w") as f:
                f.write(script)
            os.chmod(os.path.join(tools, name), 0o755)
        hostile = "$(touch pwned) `touch pwned` <b>&amp; it's; rm -rf ~ #"
        self.write("MESSAGE.TXT", b"")
        environment = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"], OUT=self.path("got"))
        for script in ("leavemsg-mail", "leavemsg-notify"):
            self.start_watch("--exec", os.path.join(tools, script), env=environment)
        with open(self.path("MESSAGE.TXT"), "ab") as f:
            f.write(record_bytes("-n Eve", "04/12/93", "0915", [hostile, "", "second line"]))

        wait_until(lambda: self.exists("got.mail") and self.exists("got.notice-args"), 10, "the mail and the notice")
        wait_until(lambda: read_text(self.path("got.mail")).endswith("second line\n"), 5, "the whole mail")
        self.assertEqual(read_text(self.path("got.mail")),
                         "To: owner@example.org\nSubject: Message 1 at the desk\n"
                         "Content-Type: text/plain; charset=UTF-8\n\n"
                         "From: -n Eve\nLeft: 04/12/93 at 0915\n\n" + hostile + "\nsecond line\n")
        self.assertEqual(read_text(self.path("got.mail-args")), "-t\n-oi\n")
        wait_until(lambda: read_text(self.path("got.notice-args")).endswith("second line\n"), 5, "the notice")
        self.assertEqual(read_text(self.path("got.notice-args")),
                         "--app-name=leavemsg\n--\nMessage 1 from -n Eve\n"
                         "$(touch pwned) `touch pwned` &lt;b&gt;&amp;amp; it's; rm -rf ~ #\nsecond line\n")
        self.assertFalse(self.exists("pwned"))

    def test_command_lines_help_and_a_damaged_state_file(self):
        for arguments in (["watch", "--help"], ["delete", "--help"], ["clear", "--help"]):
            with self.subTest(arguments):
                result = self.admin(*arguments)
                self.assertEqual(result.returncode, 0)
                self.assertIn(b"Usage: leavemsg-admin " + arguments[0].encode(), result.stdout)
        for arguments in (["watch", "--exec"], ["watch", "--state"], ["watch", "--xml"], ["list", "--json", "--json-lines"]):
            with self.subTest(arguments):
                self.assertEqual(self.admin(*arguments).returncode, 2)
        # A state file that is no such thing stops the watch before it starts.
        self.write("watch.state", b"something else\n")
        result = self.admin("watch", "--state", "watch.state")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"watch.state: this is not a state file of leavemsg-admin watch", result.stderr)
        self.assertEqual(self.read("watch.state"), b"something else\n")

    # delete and clear

    def test_delete_by_number_keeps_the_others_byte_for_byte(self):
        records = [record_bytes("Ann", "01/02/03", "0900", ["one"]), record_bytes("Bob", "01/02/03", "0901", []),
                   record_bytes("Cy", "01/02/03", "0902", ["three", "", "x"]),
                   record_bytes("Dee", "01/02/03", "0903", ["four"])]
        # A torn message at the end stays as it was.
        torn = records[0][:50]
        self.write("MESSAGE.TXT", b"".join(records) + torn)
        os.chmod(self.path("MESSAGE.TXT"), 0o600)

        result = self.admin("delete", "3", "1", "3")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.decode(), "Deleted 1. From Ann on 01/02/03 at 09:00: one\n"
                                                 "Deleted 3. From Cy on 01/02/03 at 09:02: three / x\n"
                                                 "2 messages deleted, 2 messages left.\n")
        self.assertEqual(self.read("MESSAGE.TXT"), records[1] + records[3] + torn)
        self.assertEqual(os.stat(self.path("MESSAGE.TXT")).st_mode & 0o777, 0o600)
        self.assertEqual(self.admin("list").stdout.decode(),
                         "1. From Bob on 01/02/03 at 09:01\n\n2. From Dee on 01/02/03 at 09:03\n   four\n")

    def test_delete_refuses_numbers_that_no_message_has_and_deletes_nothing(self):
        data = record_bytes("Ann", "01/02/03", "0900", ["one"]) + record_bytes("Bob", "01/02/03", "0901", [])
        self.write("MESSAGE.TXT", data)
        cases = [
            (["2", "3"], 1, "there is no message 3 (MESSAGE.TXT holds 2 messages); nothing was deleted"),
            (["0"], 2, "takes message numbers"),
            (["-1"], 2, "takes message numbers"),
            (["1x"], 2, "takes message numbers"),
            ([], 2, "needs the numbers"),
        ]
        for arguments, status, text in cases:
            with self.subTest(arguments=arguments):
                result = self.admin("delete", *arguments)
                self.assertEqual(result.returncode, status)
                self.assertIn(text, result.stderr.decode())
                self.assertEqual(result.stdout, b"")
                self.assertEqual(self.read("MESSAGE.TXT"), data)
        os.remove(self.path("MESSAGE.TXT"))
        result = self.admin("delete", "1")
        self.assertEqual(result.returncode, 1)
        self.assertIn("there are no messages (no MESSAGE.TXT); nothing was deleted", result.stderr.decode())
        self.assertFalse(self.exists("MESSAGE.TXT"))

    def test_clear_tells_how_many_and_removes_the_file(self):
        self.append(1, 3)
        self.assertEqual(self.admin("clear").stdout, b"3 messages deleted.\n")
        self.assertFalse(self.exists("MESSAGE.TXT"))
        result = self.admin("clear")
        self.assertEqual((result.returncode, result.stdout), (0, b"0 messages deleted.\n"))
        self.assertEqual(self.admin("clear", "now").returncode, 2)

    def test_deletes_racing_a_thousand_appends_lose_nothing_else(self):
        """The desk's append in a loop against repeated deletes: after every step the file
        is whole records only, in order, and at the end it holds every message but those deleted."""
        # A short pause after each append spreads them over a few seconds.
        appender = subprocess.Popen([APPEND_MESSAGES, "1", "1000", "3"], cwd=self.folder)
        deleted = set()
        deletes = 0
        try:
            while appender.poll() is None or deletes == 0:
                listed = self.admin("list", "--json-lines")
                self.assertEqual(listed.returncode, 0, listed.stderr)
                messages = [json.loads(line) for line in listed.stdout.splitlines()]
                if messages:
                    # Only appends happen meanwhile, at the end: the number still names this message.
                    chosen = messages[(deletes * 7) % len(messages)]
                    result = self.admin("delete", str(chosen["number"]))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertTrue(result.stdout.decode().startswith(
                        "Deleted %d. From %s " % (chosen["number"], chosen["sender"])), result.stdout)
                    deleted.add(chosen["sender"])
                    deletes += 1
                senders = []
                if self.exists("MESSAGE.TXT"):
                    with open(self.path("MESSAGE.TXT"), "rb") as f:
                        fcntl.flock(f, fcntl.LOCK_SH)  # as the desk's reader does
                        senders = senders_of(f.read())
                numbers = [int(sender.split()[1]) for sender in senders]
                self.assertEqual(numbers, sorted(set(numbers)), "in order, none twice")
                self.assertFalse(deleted & set(senders), "a deleted message came back")
        finally:
            appender.wait(timeout=60)
        self.assertEqual(appender.returncode, 0)
        self.assertGreater(deletes, 10)
        final = senders_of(self.read("MESSAGE.TXT"))
        expected = ["Visitor %d" % n for n in range(1, 1001) if "Visitor %d" % n not in deleted]
        self.assertEqual(final, expected)


if __name__ == "__main__":
    unittest.main()
