"""Wrong passwords as a person at the desk meets them: each makes the next try
wait longer, keys typed during the wait are dropped, and leavemsg-admin failures
shows the count, which survives a restart of the program."""
import os
import shutil
import stat
import subprocess
import time
import unittest

from tmuxdriver import LEAVEMSG, LEAVEMSG_ADMIN, ProgramTest, plain_splash

SECRET = "Sesame 42"
REFUSAL = "Invalid Password, Press ENTER"
HINT = "(Press M for private Menu)"
REFUSAL_ROW, REFUSAL_END = 19, 78  # the cursor waits after the 29-character prompt at column 49


class HardeningTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.write("PW.TXT", '"%s"\r\n' % SECRET)

    def admin(self, *arguments):
        return subprocess.run([LEAVEMSG_ADMIN, *arguments], cwd=self.folder, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=30)

    def wait_until_enter_is_taken(self, s, timeout):
        """The refusal hides the cursor while it makes the next try wait, and
        shows it after its prompt once Enter is taken. Returns that moment."""
        return s.wait_for_cursor(REFUSAL_ROW, REFUSAL_END, timeout, what="the refusal taking Enter")

    def give_wrong_password(self, s, guess):
        """M, the guess and Enter; returns the moment Enter was sent, once the refusal shows."""
        s.literal("M")
        s.wait_for(lambda r: "Enter your Password:" in r[18], what="the password prompt")
        s.literal(guess)
        sent = time.monotonic()
        s.keys("Enter")
        s.wait_for(lambda r: REFUSAL in r[18], what="the refusal")
        return sent

    def refuse_and_measure(self, s, guess, wait):
        """A wrong password, an Enter pressed at once (too early), and Enter
        again once it is taken. Checks the early one was dropped and the
        refusal stood for at least `wait` seconds."""
        sent = self.give_wrong_password(s, guess)
        self.assertFalse(s.cursor()[0], "the cursor shows during the wait")
        s.keys("Enter")
        early = time.monotonic()
        taken = self.wait_until_enter_is_taken(s, timeout=wait + 10)
        self.assertGreaterEqual(taken - sent, wait)
        if early - sent < wait - 0.5:  # surely pressed during the wait
            self.assertEqual(s.row(REFUSAL_ROW)[48:80], REFUSAL + "   ", "the early Enter ended the refusal")
        self.assertNotIn(guess, s.screen())
        s.keys("Enter")
        rows = s.wait_for(lambda r: HINT in r[18], what="the hint back")
        self.assertEqual(rows[18][48:80], HINT + " " * 6)

    def test_wrong_passwords_make_the_next_try_wait_longer_and_the_owner_sees_the_count(self):
        s = self.start_at_main_screen()
        self.refuse_and_measure(s, "first guess", wait=1.0)
        self.refuse_and_measure(s, "second guess", wait=2.0)

        shown = self.admin("failures")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertRegex(shown.stdout, r"^2 wrong passwords at the desk since the last right one; "
                                       r"the last at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\n$")
        record = os.path.join(self.folder, "PWFAIL.TXT")
        self.assertEqual(stat.S_IMODE(os.stat(record).st_mode), 0o600)

        # The program ends and starts again: the count goes on from 2, so the
        # next wrong password waits 4 seconds.
        s.signal("TERM")
        s.exit_status()
        s = self.start_at_main_screen()
        self.refuse_and_measure(s, "third guess", wait=4.0)
        self.assertIn("3 wrong passwords", self.admin("failures").stdout)

        # The right password opens the menu and ends the run.
        s.open_private_menu(SECRET)
        self.assertEqual(self.admin("failures").stdout,
                         "No wrong passwords at the desk since the last right one.\n")

    def test_failures_reset_starts_the_count_again(self):
        self.write("PWFAIL.TXT", '"5","2001-03-05 09:07:05"\r\n')
        self.assertEqual(self.admin("failures").stdout,
                         "5 wrong passwords at the desk since the last right one; the last at 2001-03-05 09:07:05.\n")
        reset = self.admin("failures", "--reset")
        self.assertEqual(reset.returncode, 0, reset.stderr)
        self.assertFalse(self.exists("PWFAIL.TXT"))
        self.assertEqual(self.admin("failures").stdout,
                         "No wrong passwords at the desk since the last right one.\n")

        # A record leavemsg did not write is reported, not shown.
        self.write("PWFAIL.TXT", '"\x1b[2J","now"\r\n')
        damaged = self.admin("failures")
        self.assertEqual(damaged.returncode, 1)
        self.assertEqual(damaged.stdout, "")
        self.assertIn("--reset", damaged.stderr)
        self.assertNotIn("\x1b", damaged.stderr)
        self.assertEqual(self.admin("failures", "--bogus").returncode, 2)



class SpecialFilesTest(ProgramTest):
    """A FIFO or a link in a desk file's place is treated as a file that cannot be
    opened: the program never waits on it, never follows it, and SIGTERM still ends it."""

    def test_a_fifo_as_the_splash_image_shows_the_missing_image_screen(self):
        os.mkfifo(os.path.join(self.folder, "USR.SCR"))
        s = self.start()
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 0)

    def stops_with_its_reason(self, name, kind, action, reason):
        """Puts a FIFO or a dangling link in the place of `name`, makes the desk open
        it (leave a message, or give the password) and checks the failure stop."""
        self.write("PW.TXT", '"%s"\r\n' % SECRET)
        path = os.path.join(self.folder, name)
        if os.path.lexists(path):
            os.remove(path)
        target = os.path.join(self.folder, "elsewhere.txt")
        if kind == "fifo":
            os.mkfifo(path)
        else:
            os.symlink(target, path)
        s = self.start_at_main_screen_with(command="%s 2>err.txt" % LEAVEMSG)
        if action == "leave a message":
            s.leave_message("Front desk")
        else:
            s.literal("M")
            s.wait_for(lambda r: "Enter your Password:" in r[18], what="the password prompt")
            s.literal(SECRET)
            s.keys("Enter")
        s.wait_for_text(reason.split(": ", 1)[1])
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 1)
        self.assertIn(reason, self.read("err.txt").decode())
        self.assertFalse(os.path.lexists(target), "the link was followed")

    def stops_at_start_with_its_reason(self, reason, command=None):
        """Starts the desk and checks that it stops with `reason` before the main
        screen, so that no visitor types a message that cannot be kept."""
        self.write("USR.SCR", plain_splash())
        s = self.start("%s 2>%s" % (command or LEAVEMSG, os.path.join(self.folder, "err.txt")))
        s.wait_for_text(reason.split(": ", 1)[1])
        self.assertNotIn("LEAVE A MESSAGE", s.screen())
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 1)
        self.assertIn(reason, self.read("err.txt").decode())

    def test_a_fifo_as_the_message_file_stops_at_start_with_its_reason(self):
        os.mkfifo(os.path.join(self.folder, "MESSAGE.TXT"))
        self.stops_at_start_with_its_reason("MESSAGE.TXT: it is not a regular file")

    def test_a_dangling_link_as_the_message_file_is_not_followed(self):
        target = os.path.join(self.folder, "elsewhere.txt")
        os.symlink(target, os.path.join(self.folder, "MESSAGE.TXT"))
        self.stops_at_start_with_its_reason("MESSAGE.TXT: it is a symbolic link")
        self.assertFalse(os.path.lexists(target), "the link was followed")

    def test_a_read_only_folder_stops_at_start_with_its_reason(self):
        # The desk's own folder, read-only for the desk: as root, the desk runs as nobody.
        desk = os.path.join(self.folder, "desk")
        os.mkdir(desk)
        with open(os.path.join(desk, "USR.SCR"), "wb") as f:
            f.write(plain_splash())
        os.chmod(desk, 0o555)
        self.addCleanup(lambda: os.path.isdir(desk) and (os.chmod(desk, 0o755), shutil.rmtree(self.folder, True)))
        os.chmod(self.folder, 0o755)
        run_as = "setpriv --reuid 65534 --regid 65534 --clear-groups " if os.geteuid() == 0 else ""
        self.stops_at_start_with_its_reason("MESSAGE.TXT: it cannot be created: access was denied",
                                            command="cd %s && %s%s" % (desk, run_as, LEAVEMSG))
        self.assertEqual(sorted(os.listdir(desk)), ["USR.SCR"])

    def test_a_fifo_as_the_password_file_stops_with_its_reason(self):
        self.stops_with_its_reason("PW.TXT", "fifo", "give a password", "PW.TXT: it is not a regular file")

if __name__ == "__main__":
    unittest.main()
