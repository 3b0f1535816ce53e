"""A visitor leaves messages in a real terminal; the bytes of MESSAGE.TXT are checked."""
import os
import shlex
import subprocess
import unittest

from tmuxdriver import LEAVEMSG, ProgramTest, plain_splash, record_bytes


class LeaveMessageTest(ProgramTest):
    def open_form(self, s):
        s.literal("L")
        rows = s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        date, time_text = rows[6][46:54], rows[6][65:69]
        self.assertRegex(date, r"^\d\d/\d\d/\d\d$")
        self.assertRegex(time_text, r"^\d{4}$")
        return date, time_text

    def fill_form(self, s, sender, lines):
        s.literal(sender)
        s.keys("Enter")
        for number in range(7):
            if number < len(lines) and lines[number]:
                s.literal(lines[number])
            s.keys("Enter")
        return s.wait_for(lambda r: "Is This Correct (Y/N)?" in r[16], what="the question")

    def test_a_confirmed_message_is_stored_byte_for_byte(self):
        s = self.start_at_main_screen()
        date, time_text = self.open_form(s)
        rows = self.fill_form(s, "Front desk", ["Parcel arrived"])
        self.assertEqual(rows[16][47:75], "      Is This Correct (Y/N)?")
        s.literal("Y")
        rows = s.wait_for(lambda r: "Number of Messages: 1" in r[20], what="the count of 1")
        self.assertEqual(rows[16][48:75], "Press L to leave a message ")
        # The message stays shown in the frame.
        self.assertEqual(rows[6][23:39], "Front desk      ")
        self.assertEqual(rows[8][6:20], "Parcel arrived")
        expected = record_bytes("Front desk", date, time_text, ["Parcel arrived"])
        self.assertEqual(len(expected), 133)
        self.assertEqual(self.read("MESSAGE.TXT"), expected)

        # The next visitor: L again from the screen after a message.
        date2, time2 = self.open_form(s)
        self.fill_form(s, "", ["a \"quoted\" word", "", "x"])
        s.literal("y")
        s.wait_for(lambda r: "Number of Messages: 2" in r[20], what="the count of 2")
        self.assertEqual(self.read("MESSAGE.TXT"),
                         expected + record_bytes("", date2, time2, ["a 'quoted' word", "", "x"]))

    def test_a_cancelled_form_and_an_answer_of_n_store_nothing(self):
        s = self.start_at_main_screen()
        self.open_form(s)
        s.literal("Someone")
        s.keys("Enter")
        s.keys("BSpace")   # back from the empty first line to the sender's field
        s.keys("BSpace")   # and out of the empty first field: cancelled
        rows = s.wait_for(lambda r: "Press L to leave a message" in r[16], what="the panel back")
        self.assertEqual(rows[16][74], "!")
        self.assertEqual(rows[6][23:39], " " * 16)

        self.open_form(s)
        self.fill_form(s, "Nobody", ["never mind"])
        s.literal("n")
        rows = s.wait_for(lambda r: "Press L to leave a message" in r[16], what="the panel back")
        self.assertEqual(rows[16][74], "?")
        self.assertEqual(rows[8][6:73], " " * 67)
        self.assertFalse(self.exists("MESSAGE.TXT"))

    def fill_the_disk(self):
        """The folder becomes a small disk of its own (a tmpfs: root only),
        filled up after the program has started."""
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "leavemsg-e2e", self.folder],
                                 capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("a full disk needs a small tmpfs, which only root can mount")
        self.addCleanup(os.rmdir, self.folder)
        self.addCleanup(subprocess.run, ["umount", self.folder])

        def fill():
            filler = os.open(os.path.join(self.folder, "FILLER"), os.O_WRONLY | os.O_CREAT, 0o600)
            try:
                while os.write(filler, b"x" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
        return fill

    def test_a_full_disk_stops_with_a_report_and_leaves_no_partial_record(self):
        # A link to /dev/full would be refused as a link: the disk is a real one.
        fill = self.fill_the_disk()
        s = self.start_at_main_screen_with(command="%s 2>err.txt" % shlex.quote(LEAVEMSG))
        self.open_form(s)
        self.fill_form(s, "Front desk", ["Parcel arrived"])
        fill()
        s.literal("Y")
        s.wait_for_text("disk is full")
        os.remove(os.path.join(self.folder, "FILLER"))  # room for the report on stderr
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 1)
        self.assertIn("MESSAGE.TXT: the disk is full", self.read("err.txt").decode())
        self.assertEqual(self.read("MESSAGE.TXT"), b"")

    def test_the_file_size_limit_stops_with_a_report_and_keeps_the_file_as_it_was(self):
        # The desk's unit limits the size of its files; a message past the limit
        # is refused like one on a full disk, where the limit's signal would end
        # the program without a word.
        record = b'"Earlier         ","04/12/93","0915"\r\n' + b'""\r\n' * 7
        kept = record * (2000 // len(record))
        self.write("MESSAGE.TXT", kept)
        s = self.start_at_main_screen_with(command="(ulimit -f 2; exec %s 2>err.txt)" % shlex.quote(LEAVEMSG))
        self.open_form(s)
        self.fill_form(s, "Front desk", ["Parcel arrived"])
        s.literal("Y")
        s.wait_for_text("too large")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 1)
        self.assertIn("MESSAGE.TXT: the file is too large", self.read("err.txt").decode())
        self.assertEqual(self.read("MESSAGE.TXT"), kept)

    def test_a_directory_in_the_way_is_reported(self):
        # One there at start stops the desk at once; one put there later, at the message.
        os.mkdir(os.path.join(self.folder, "MESSAGE.TXT"))
        self.write("USR.SCR", plain_splash())
        s = self.start("%s 2>err.txt" % shlex.quote(LEAVEMSG))
        s.wait_for_text("MESSAGE.TXT: it is a directory, not a file. Press any key to end.")
        s.keys("x")
        self.assertEqual(s.exit_status(), 1)
        os.remove(s.status_file)  # the next run records its own

        os.rmdir(os.path.join(self.folder, "MESSAGE.TXT"))
        s = self.start_at_main_screen_with(command="%s 2>err.txt" % shlex.quote(LEAVEMSG))
        os.mkdir(os.path.join(self.folder, "MESSAGE.TXT"))
        self.open_form(s)
        self.fill_form(s, "A", [])
        s.literal("Y")
        s.wait_for_text("directory")
        s.keys("x")
        self.assertEqual(s.exit_status(), 1)
        self.assertIn("MESSAGE.TXT", self.read("err.txt").decode())


if __name__ == "__main__":
    unittest.main()
