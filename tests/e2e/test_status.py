"""The owner's status set with leavemsg-admin status: on the desk's panel from its start and after
every restart, with L and M working at once, and changed on the running desk in the panel's own
cells without disturbing a visitor's form."""
import json
import os
import re
import stat
import subprocess
import sys
import time
import unittest

from tmuxdriver import LEAVEMSG, LEAVEMSG_ADMIN, ProgramTest, RED, YELLOW, plain_splash

SECRET = "Sesame 42"


def clock_running(rows):
    return re.search(r"TIME: \d\d:\d\d:\d\d", rows[3]) is not None


class StatusTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.write("USR.SCR", plain_splash())
        self.write("PW.TXT", '"%s"\r\n' % SECRET)

    def status(self, *arguments):
        """leavemsg-admin -C DESK status ARGUMENTS, from another folder; it must succeed."""
        done = subprocess.run([LEAVEMSG_ADMIN, "-C", self.folder, "status", *arguments], cwd="/",
                              capture_output=True, text=True, timeout=30)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def set_anns_status(self):
        self.status("set", "--name", "Ann Smith", "--location", "Room 4", "--back", "3pm", "--reach", "ext 7")

    def wait_for_preset_panel(self, s, what="the preset panel"):
        rows = s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3] and r[16][4:74].startswith(" Name: Ann Smith")
                          and "Press L to leave a message" in r[16] and clock_running(r),
                          timeout=15, what=what)
        # No line read waits for the status: the cursor is hidden.
        self.assertFalse(s.cursor()[0])
        return rows

    def test_status_set_changes_the_running_panel_and_leaves_a_form_in_progress_alone(self):
        self.set_anns_status()
        s = self.start()
        rows = self.wait_for_preset_panel(s)
        self.assertEqual(rows[17][4:74], " Location: Room 4".ljust(70))
        self.assertEqual(rows[19][4:74], " Will Return at: 3pm".ljust(70))
        self.assertEqual(rows[20][4:74], " Can be reached at: ext 7".ljust(45) + "Number of Messages: 0".ljust(25))
        before = s.colour_rows()

        asked = time.monotonic()
        self.status("set", "--back", "Friday 10am")
        rows = s.wait_for(lambda r: "Friday 10am" in r[19], timeout=5, what="the new return time")
        print("panel changed %.3f s after status set was asked" % (time.monotonic() - asked), file=sys.stderr)
        self.assertEqual(rows[19][4:74], " Will Return at: Friday 10am".ljust(70))
        after = s.colour_rows()
        # The value in yellow on red, the rest of the row as the panel draws it.
        self.assertTrue(all(cell[1:3] == (YELLOW, RED) for cell in after[19][21:32]), after[19][21:32])
        self.assertTrue(all(cell[2] == RED for cell in after[19][4:74]))
        # Nothing else on the screen changed, the clock's seconds aside, and the
        # departure time, which is when the status was set (the minute may have turned).
        departed = json.loads(self.status("--json"))["departed_at"]
        self.assertEqual(rows[18][18:22], departed)
        for number in range(25):
            if number == 19:
                continue
            if number == 18:
                self.assertEqual(after[18][:18] + after[18][22:], before[18][:18] + before[18][22:])
                continue
            if number == 3:
                self.assertEqual(after[3][:65], before[3][:65])
                self.assertEqual(after[3][73:], before[3][73:])
                continue
            self.assertEqual(after[number], before[number], "row %d" % (number + 1))

        # A visitor's form: a change meanwhile leaves it and the panel alone until it ends.
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        s.literal("Vis")
        s.wait_for(lambda r: r[6][23:26] == "Vis", what="the first letters of the sender")
        self.status("set", "--back", "Monday", "--location", "Home")
        s.literal("itor")
        rows = s.wait_for(lambda r: r[6][23:30] == "Visitor", what="the sender typed on")
        self.assertEqual(rows[16][47:75], "You Must Complete the Entry!")
        self.assertEqual(rows[17][4:74], " Location: Room 4".ljust(70))
        self.assertEqual(rows[19][4:74], " Will Return at: Friday 10am".ljust(70))
        self.assertEqual(s.cursor(), (True, 7, 31))  # the cursor after the sender, where the editor left it
        s.keys("Enter")
        s.literal("Parcel at reception")
        for _ in range(7):
            s.keys("Enter")
        s.wait_for(lambda r: "Is This Correct (Y/N)?" in r[16], what="the question")
        s.literal("Y")
        rows = s.wait_for(lambda r: "Monday" in r[19] and "Press L to leave a message" in r[16],
                          what="the panel with the status set during the form")
        self.assertEqual(rows[17][4:74], " Location: Home".ljust(70))
        self.assertIn("Number of Messages: 1", rows[20])
        self.assertIn(b'"Visitor         "', self.read("MESSAGE.TXT"))
        self.assertIn(b"Parcel at reception", self.read("MESSAGE.TXT"))

    def test_a_killed_desk_comes_back_to_the_preset_panel_with_l_and_m_working(self):
        self.set_anns_status()
        # As the service restarts it after every crash.
        s = self.start("while :; do %s; done" % LEAVEMSG)
        self.wait_for_preset_panel(s)
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        s.signal("KILL")
        self.wait_for_preset_panel(s, what="the preset panel after the restart")

        s.leave_message("Front desk", "Back at four?")
        rows = s.wait_for(lambda r: "Number of Messages: 1" in r[20] and "Press L to leave a message" in r[16],
                          what="the message taken")
        self.assertTrue(rows[16][4:74].startswith(" Name: Ann Smith"))
        s.open_private_menu(SECRET)

        # S asks at the desk, as designed.
        s.literal("S")
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3] and r[16][4:74].startswith(" Name:" + " " * 38)
                   and s.cursor() == (True, 17, 12), what="the status entry after S")

    def test_a_status_set_while_the_entry_waits_ends_it(self):
        s = self.start()
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3], timeout=15, what="the main screen")
        s.wait_for_cursor(17, 12, what="the status entry")
        s.literal("Stranger")
        s.wait_for(lambda r: "Stranger" in r[16], what="a stranger typing in the entry")
        self.set_anns_status()
        rows = self.wait_for_preset_panel(s, what="the preset panel in place of the entry")
        self.assertNotIn("Stranger", "".join(rows))
        self.assertIn("Number of Messages: 0", rows[20])
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")

    def test_the_tool_shows_sets_and_clears_the_status(self):
        self.assertIn("No status is set", self.status())
        self.assertEqual(self.status("--json").strip(), "null")
        self.set_anns_status()
        shown = self.status()
        self.assertIn("Name:              Ann Smith\n", shown)
        self.assertIn("Will Return at:    3pm\n", shown)
        self.status("set", "--reach", "+1 555 0100")

        status = json.loads(self.status("--json"))
        self.assertEqual({k: status[k] for k in ("name", "location", "back", "reach")},
                         {"name": "Ann Smith", "location": "Room 4", "back": "3pm", "reach": "+1 555 0100"})
        self.assertRegex(status["set_at"], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertEqual(status["departed_at"], status["set_at"][11:13] + status["set_at"][14:16])


        self.assertEqual(stat.S_IMODE(os.stat(self.folder + "/STATUS.TXT").st_mode), 0o600)

        for arguments, words in [(["set", "--name", "x" * 37], "longer than 36 characters"),
                                 (["set", "--back", "caf\u00e9"], "not printable ASCII"),
                                 (["set", "--reach", "a\tb"], "not printable ASCII"),
                                 (["set"], "needs at least one"),
                                 (["set", "--name"], "--name needs a text"),
                                 (["--name", "Bo"], "only after set")]:
            done = subprocess.run([LEAVEMSG_ADMIN, "-C", self.folder, "status", *arguments],
                                  capture_output=True, text=True, timeout=30)
            self.assertNotEqual(done.returncode, 0, arguments)
            self.assertIn(words, done.stderr, arguments)
        self.assertEqual(json.loads(self.status("--json"))["reach"], "+1 555 0100")  # unchanged

        self.status("clear")
        self.assertFalse(self.exists("STATUS.TXT"))
        self.assertEqual(self.status("--json").strip(), "null")


if __name__ == "__main__":
    unittest.main()
