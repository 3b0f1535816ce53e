"""The message file as every reader sees it: list, the desk's R and the desk's append agree
on what a message is, through a cut file, a code 26 far back, ids and a killed delete."""
import json
import os
import random
import re
import signal
import subprocess
import time
import unittest

from tmuxdriver import BUILD_DIR, LEAVEMSG_ADMIN, ProgramTest, record_bytes, wait_until
from test_owner import SECRET

APPEND_MESSAGES = os.path.abspath(os.path.join(BUILD_DIR, "tests", "append_messages"))
TEMPORARY = re.compile(r"^MESSAGE\.TXT\.[A-Za-z0-9]{6}$")


class RecordsTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.write("PW.TXT", '"%s"\r\n' % SECRET)

    def login(self, s):
        return s.open_private_menu(SECRET)

    def leave_message(self, s, sender, line):
        s.leave_message(sender, line)
        s.wait_for(lambda r: "Press L to leave a message" in r[16], what="the message stored")

    def admin(self, *arguments):
        return subprocess.run([LEAVEMSG_ADMIN, *arguments], cwd=self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)

    def path(self, name):
        return os.path.join(self.folder, name)

    def listed(self):
        result = self.admin("list", "--json-lines")
        self.assertEqual(result.returncode, 0, result.stderr)
        return [json.loads(line) for line in result.stdout.splitlines()]

    def append(self, first, count=1):
        """The desk's own append, by the helper program."""
        subprocess.run([APPEND_MESSAGES, str(first), str(count)], cwd=self.folder, check=True, timeout=60)

    def read_at_the_desk(self, s):
        """R at the private menu: the senders shown, one message after another."""
        s.literal("R")
        senders = []
        while True:
            rows = s.wait_for(lambda r: "Press ENTER to Continue" in r[16] or "No More Messages" in r[9],
                              what="a message or the end")
            if "No More Messages" in rows[9]:
                break
            senders.append(rows[6][23:39].strip())
            s.keys("Space")
            s.wait_for(lambda r: r[6] != rows[6] or "No More Messages" in r[9], what="the next message")
        s.keys("Enter")
        return senders

    def temporaries(self):
        return [name for name in os.listdir(self.folder) if TEMPORARY.match(name)]

    def test_a_crash_in_the_last_field_changes_no_number_for_list_the_desk_or_delete(self):
        ann = record_bytes("Ann", "12/24/26", "0900", ["first"])
        bob = record_bytes("Bob", "12/24/26", "0901", ["second"])
        self.write("MESSAGE.TXT", ann + bob[:-3])  # cut inside Bob's last field
        before = self.listed()
        self.assertEqual([m["sender"] for m in before], ["Ann", "Bob"])

        s = self.start_at_main_screen()
        self.leave_message(s, "Cy", "third")
        after = self.listed()
        # Bob's message was closed, not moved aside: the same numbers and ids.
        self.assertEqual(after[:2], before)
        self.assertEqual([m["sender"] for m in after], ["Ann", "Bob", "Cy"])
        self.assertFalse(self.exists("MESSAGE.TXT.torn"))

        self.login(s)
        self.assertEqual(self.read_at_the_desk(s), ["Ann", "Bob", "Cy"])

        # The id from the first list still names Bob's message.
        result = self.admin("delete", before[1]["id"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.decode().startswith("Deleted 2. From Bob "), result.stdout)
        self.assertEqual([m["sender"] for m in self.listed()], ["Ann", "Cy"])

    def test_cut_anywhere_list_and_the_next_append_agree_and_the_side_file_holds_only_what_none_showed(self):
        ann = record_bytes("Ann", "12/24/26", "0900", ["first"])
        bob = record_bytes("Bob", "12/24/26", "0901", ["second"])
        whole = ann + bob
        for cut in range(0, len(bob) + 1):
            with self.subTest(cut=cut):
                for name in ("MESSAGE.TXT", "MESSAGE.TXT.torn"):
                    if self.exists(name):
                        os.remove(self.path(name))
                data = whole[:len(whole) - cut]
                self.write("MESSAGE.TXT", data)
                before = self.listed()
                self.append(9)
                after = self.listed()
                self.assertEqual(after[:-1], before)
                self.assertEqual(after[-1]["sender"], "Visitor 9")
                self.assertEqual(len(after), len(before) + 1)
                if len(before) == 2 or data == ann:
                    self.assertFalse(self.exists("MESSAGE.TXT.torn"))
                else:
                    # Bob's message was never shown: its bytes, and only they, go aside.
                    self.assertEqual(self.read("MESSAGE.TXT.torn"), data[len(ann):])
                    self.assertTrue(self.read("MESSAGE.TXT").startswith(ann))

    def test_messages_left_after_a_code_26_far_back_are_seen(self):
        ann = record_bytes("Ann", "12/24/26", "0900", ["first"])
        hidden = b"\x1a" + record_bytes("Old", "12/24/26", "0800", ["hidden"])
        self.write("MESSAGE.TXT", ann + hidden)
        self.assertEqual([m["sender"] for m in self.listed()], ["Ann"])
        self.append(1, 3)
        self.assertEqual([m["sender"] for m in self.listed()], ["Ann", "Visitor 1", "Visitor 2", "Visitor 3"])
        self.assertEqual(self.read("MESSAGE.TXT.torn"), hidden)

    def test_ids_name_identical_messages_apart_and_a_stale_id_deletes_nothing(self):
        ann = record_bytes("Ann", "12/24/26", "0900", ["back at noon"])
        bob = record_bytes("Bob", "12/24/26", "0901", ["parcel"])
        self.write("MESSAGE.TXT", ann + bob + ann)
        listed = self.listed()
        ids = [m["id"] for m in listed]
        self.assertEqual(len(set(ids)), 3)
        self.assertEqual(ids[2], ids[0] + ".2")
        for message in listed:
            self.assertRegex(message["id"], r"^[0-9a-f]{12}(\.[0-9]+)?$")
        self.assertEqual([m["id"] for m in json.loads(self.admin("list", "--json").stdout)], ids)

        # Deleting Bob by his id leaves the others' ids as they were.
        result = self.admin("delete", ids[1])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([m["id"] for m in self.listed()], [ids[0], ids[2]])

        data = self.read("MESSAGE.TXT")
        gone = "no message has the id %s (MESSAGE.TXT holds 2 messages" % ids[1]
        cases = [([ids[1]], 1, gone), ([ids[0], ids[1]], 1, gone), (["1", ids[1]], 1, gone),
                 (["3", ids[0]], 1, "there is no message 3"),
                 (["zzzzzzzzzzzz"], 2, "takes message numbers"), ([ids[0] + ".1"], 2, "takes message numbers"),
                 ([ids[0].upper()], 2, "takes message numbers")]
        for arguments, status, text in cases:
            with self.subTest(arguments=arguments):
                result = self.admin("delete", *arguments)
                self.assertEqual(result.returncode, status)
                self.assertIn(text, result.stderr.decode())
                self.assertEqual(self.read("MESSAGE.TXT"), data)
        # The second of the two identical ones, deleted by its id: the first keeps its own.
        result = self.admin("delete", ids[2])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([m["id"] for m in self.listed()], [ids[0]])
        self.assertEqual(self.temporaries(), [])

    def test_a_killed_delete_leaves_no_copy_of_the_messages(self):
        record = record_bytes("Visitor", "12/24/26", "0900", ["x" * 60])
        data = record * 200000  # about 27 MB
        self.write("MESSAGE.TXT", data)
        started = time.monotonic()
        self.assertEqual(self.admin("delete", "1").returncode, 0)
        length = time.monotonic() - started
        self.write("MESSAGE.TXT", data)
        chance = random.Random(15)
        for attempt in range(8):
            delete = subprocess.Popen([LEAVEMSG_ADMIN, "delete", "1"], cwd=self.folder,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(chance.uniform(0, length))
            delete.send_signal(signal.SIGKILL)
            delete.wait(timeout=30)
            self.assertEqual(self.temporaries(), [], "attempt %d" % attempt)
        # A copy left by a program that used named temporaries goes with clear.
        self.write("MESSAGE.TXT.Ab12cd", data)
        self.assertEqual(self.admin("clear").returncode, 0)
        self.assertEqual(self.temporaries(), [])
        self.assertFalse(self.exists("MESSAGE.TXT"))


if __name__ == "__main__":
    unittest.main()
