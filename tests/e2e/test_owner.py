"""The owner's side in a real terminal: password gate, reading, changing, deleting, quitting."""
import os
import shlex
import shutil
import unittest

from tmuxdriver import LEAVEMSG, MENU, ProgramTest, plain_splash, record_bytes

SECRET = "Sesame 42"


class OwnerTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.write("PW.TXT", '"%s"\r\n' % SECRET)
        self.screens = []

    def capture(self, s):
        screen = s.screen(colours=True)
        self.screens.append(screen)
        return screen

    def type_password(self, s, password):
        s.literal("M")
        s.wait_for(lambda r: "Enter your Password:" in r[18], what="the password prompt")
        for character in password:
            s.literal(character)
            self.capture(s)
        s.keys("Enter")

    def login(self, s, password=SECRET):
        self.type_password(s, password)
        return s.wait_for(lambda r: MENU in r[16], what="the private menu")

    def leave_message(self, s, sender, line):
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16])
        for text in [sender, line] + [""] * 6:
            if text:
                s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda r: "Is This Correct (Y/N)?" in r[16])
        s.literal("Y")
        s.wait_for(lambda r: "Press L to leave a message" in r[16])

    def assert_password_never_shown(self, *passwords):
        for screen in self.screens:
            for password in passwords:
                self.assertNotIn(password, screen)

    def test_wrong_then_right_password_and_reading_a_message(self):
        s = self.start_at_main_screen()
        self.leave_message(s, "Front desk", "Parcel arrived")
        self.type_password(s, "wrong one")
        rows = s.wait_for(lambda r: "Invalid Password, Press ENTER" in r[18], what="the refusal")
        self.capture(s)
        s.wait_for_cursor(19, 78, what="the refusal taking Enter after its wait")
        s.keys("Enter")
        rows = s.wait_for(lambda r: "(Press M for private Menu)" in r[18], what="the hint back")
        self.assertEqual(rows[18][48:77], "(Press M for private Menu)   ")
        # The last message is still shown after the refusal.
        self.assertIn("Front desk", rows[6])

        rows = self.login(s)
        self.capture(s)
        self.assertEqual(rows[16][3:75], MENU)
        self.assertIn("Number of Messages: 1", rows[20])
        s.literal("R")
        rows = s.wait_for(lambda r: "Press ENTER to Continue" in r[16], what="the first message")
        self.assertEqual(rows[6][23:39], "Front desk      ")
        self.assertEqual(rows[8][6:20], "Parcel arrived")
        s.keys("Space")
        s.wait_for_text("No More Messages, Press ENTER to Continue.....")
        s.keys("Enter")
        rows = s.wait_for(lambda r: MENU in r[16], what="the menu line back")
        self.assertEqual(rows[8].strip(), "║" + " " * 69 + "║")
        self.assert_password_never_shown(SECRET, "wrong one")

    def test_change_password_then_old_refused_and_new_accepted(self):
        s = self.start_at_main_screen()
        self.login(s)
        s.literal("C")
        s.wait_for_text("Type in a New Password and Press ENTER to continue:")
        for character in "new pass":
            s.literal(character)
            self.capture(s)
        s.keys("Enter")
        s.wait_for(lambda r: MENU in r[16], what="the menu after the change")
        self.assertTrue(self.read("PW.TXT").startswith(b'"$y$'))
        self.assertNotIn(b"new pass", self.read("PW.TXT"))

        s.literal("S")  # start over: the status panel is asked again
        s.wait_for(lambda r: r[16].startswith("     Name:") and "Ann" not in r[16], what="the fresh panel")
        for text in ("Bo", "Hall", "4pm", "ext 7"):
            s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda r: "ext 7" in r[20])
        self.type_password(s, SECRET)
        s.wait_for_text("Invalid Password, Press ENTER")
        s.wait_for_cursor(19, 78, what="the refusal taking Enter after its wait")
        s.keys("Enter")
        s.wait_for(lambda r: "(Press M for private Menu)" in r[18])
        # Any key but L at this screen asks for the password again.
        self.login(s, "new pass")
        self.assert_password_never_shown(SECRET, "new pass")

    def test_delete_then_quit(self):
        self.write("MESSAGE.TXT", record_bytes("Old", "01/02/03", "0405", ["kept from before"]))
        s = self.start_at_main_screen()
        self.leave_message(s, "Visitor", "hello")
        self.login(s)
        s.literal("D")
        s.wait_for_text("Are you Sure (Y/N)?")
        s.literal("Y")
        rows = s.wait_for(lambda r: MENU in r[16], what="the menu after deleting")
        self.assertIn("Number of Messages: 0", rows[20])
        self.assertFalse(self.exists("MESSAGE.TXT"))

        s.literal("Q")
        s.wait_for_text("All Messages will be DELETED, Are You Sure (Y/N)?")
        s.literal("Y")
        self.assertEqual(s.exit_status(), 0)
        self.assertFalse(self.exists("MESSAGE.TXT"))

    def test_quit_deletes_the_messages(self):
        s = self.start_at_main_screen()
        self.leave_message(s, "Visitor", "hello")
        self.assertTrue(self.exists("MESSAGE.TXT"))
        self.login(s)
        s.literal("q")
        s.wait_for_text("WARNING!!!!,")
        s.literal("y")
        self.assertEqual(s.exit_status(), 0)
        self.assertFalse(self.exists("MESSAGE.TXT"))

    def test_delete_and_quit_in_a_read_only_folder_stop_with_the_reason(self):
        # Messages that cannot be deleted are not "no messages", and Q does not end as if
        # they were gone. The desk's folder is read-only for the desk: as root, the desk
        # runs as nobody on files of its own in a folder of root's.
        stored = record_bytes("Visitor", "01/02/03", "0405", ["still here"])
        desk = os.path.join(self.folder, "desk")
        os.mkdir(desk)
        for name, data in (("USR.SCR", plain_splash()), ("PW.TXT", b'"%s"\r\n' % SECRET.encode()),
                           ("MESSAGE.TXT", stored)):
            path = os.path.join(desk, name)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o600)
            if os.geteuid() == 0:
                os.chown(path, 65534, 65534)
        os.chmod(desk, 0o555)
        os.chmod(self.folder, 0o755)
        self.addCleanup(lambda: os.path.isdir(desk) and (os.chmod(desk, 0o755), shutil.rmtree(self.folder, True)))
        run_as = "setpriv --reuid 65534 --regid 65534 --clear-groups " if os.geteuid() == 0 else ""
        command = "cd %s && %s%s" % (shlex.quote(desk), run_as, shlex.quote(LEAVEMSG))

        for key, question in (("D", "Are you Sure (Y/N)?"), ("Q", "All Messages will be DELETED")):
            with self.subTest(key):
                s = self.start_at_main_screen_with(command)
                self.login(s)
                s.literal(key)
                s.wait_for_text(question)
                s.literal("Y")
                rows = s.wait_for_text("MESSAGE.TXT: access was denied")
                self.assertNotIn("There are no Messages to Delete", "\n".join(rows))
                s.keys("Enter")
                self.assertEqual(s.exit_status(), 1)
                os.remove(s.status_file)  # the next run records its own
                with open(os.path.join(desk, "MESSAGE.TXT"), "rb") as f:
                    self.assertEqual(f.read(), stored)

    def test_missing_password_file_stops_with_a_report(self):
        import os
        os.remove(os.path.join(self.folder, "PW.TXT"))
        s = self.start_at_main_screen()
        self.type_password(s, "anything")
        s.wait_for_text("not found")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 1)


if __name__ == "__main__":
    unittest.main()
