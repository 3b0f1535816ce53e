"""The desk program's start, main screen and idle loop, in a real terminal."""
import re
import subprocess
import time
import unittest

from tmuxdriver import LEAVEMSG, BLACK, BRIGHT_WHITE, RED, YELLOW, ProgramTest, plain_splash

# The main frame and panel, written out from the screen's design (columns 5-75).
FRAME = {
    3: "╔" + "═" * 24 + "╤" + "═" * 17 + "╤" + "═" * 26 + "╗",
    5: "║" + " " * 24 + "└" + "─" * 17 + "┘" + " " * 26 + "║",
    6: "╟" + "─" * 69 + "╢",
    7: "║ Message Left By:" + " " * 18 + "Date:" + " " * 14 + "Time:" + " " * 10 + "║",
    8: "║" + " " * 69 + "║",
    16: "╚" + "═" * 69 + "╝",
}
for body_row in range(9, 16):
    FRAME[body_row] = FRAME[8]


class SpineTest(ProgramTest):
    def test_splash_then_main_screen_and_status_panel(self):
        self.write("USR.SCR", plain_splash())
        s = self.start()
        # The splash: the image with its top-left cell blanked.
        rows = s.wait_for(lambda r: r[0].startswith(" SSS"), what="the splash")
        self.assertEqual(rows[24], "S" * 80)
        # Then the main screen, with the panel's labels only until the owner types.
        # The screen is drawn from the top: the panel's last label is the sign it is all there.
        rows = s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3] and "Number of Messages:" in r[20], timeout=15,
                          what="the main screen")
        for number, text in FRAME.items():
            self.assertEqual(rows[number - 1], "    " + text + "     ", "row %d" % number)
        self.assertEqual(rows[16], "     Name:" + " " * 38 + "Press L to leave a message      ")
        self.assertEqual(rows[17].rstrip(), "     Location:")
        self.assertEqual(rows[20].rstrip(), "     Can be reached at:" + " " * 26 + "Number of Messages:")

        s.literal("Ann Owner")
        s.keys("Enter")
        s.literal("Lab 2")
        s.keys("Enter")
        rows = s.wait_for(lambda r: "Number of Messages: 0" in r[20], what="the count")
        self.assertRegex(rows[18], r"^     Departed at: \d{4} ")
        s.literal("3 pm")
        s.keys("Enter")
        s.literal("ext 42")
        s.keys("Enter")
        rows = s.wait_for(lambda r: "ext 42" in r[20])
        self.assertEqual(rows[16][4:], " Name: Ann Owner" + " " * 28 + "Press L to leave a message      ")
        self.assertEqual(rows[17].rstrip(), "     Location: Lab 2")
        self.assertEqual(rows[19].rstrip(), "     Will Return at: 3 pm")
        self.assertEqual(rows[20].rstrip(), "     Can be reached at: ext 42" + " " * 19 + "Number of Messages: 0")
        # Today's date, taken before and after the screen is read, so a run across
        # midnight accepts either day.
        day_before = time.strftime("%m/%d/%y")
        rows = s.wait_for(lambda r: re.search(r"TIME: \d\d:\d\d:\d\d", r[3]), what="the clock")
        day_after = time.strftime("%m/%d/%y")
        shown = re.match(r"^    ║ DATE: (\d\d/\d\d/\d\d) {9}│ LEAVE A MESSAGE │ {11}TIME: "
                         r"(\d\d:\d\d:\d\d) ║     $", rows[3])
        self.assertIsNotNone(shown, rows[3])
        self.assertIn(shown.group(1), {day_before, day_after})

        # The clock runs: two different seconds within a few seconds.
        first = re.search(r"\d\d:\d\d:\d\d", s.row(4)).group(0)
        s.wait_for(lambda r: re.search(r"\d\d:\d\d:\d\d", r[3]).group(0) != first, timeout=5,
                   what="the clock to tick")

        # Break keys do not stop it now, and other keys only beep: the L typed
        # after them still opens the form, so the program read them and went on.
        for key in ("C-c", "C-z", "C-\\", "x", "Enter", "F1"):
            s.keys(key)
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the form opened after the break keys")
        self.assertIn("LEAVE A MESSAGE", s.row(4))
        self.assertFalse(self.exists(".exit-status"), "the program ended on a break key")
        self.assertIn("leavemsg", s.program_states())

    def test_suspend_key_does_not_stop_it_under_a_job_control_shell(self):
        # An interactive shell with job control, where Ctrl+Z would stop a program.
        s = self.start_at_main_screen_from_job_control_shell()
        s.keys("C-z")
        s.keys("C-c")
        # A stopped program could not answer the L typed after the break keys.
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the program still answering")
        states = s.program_states()
        self.assertIn("leavemsg", states)
        self.assertNotIn("T", states["leavemsg"])

    def test_colours_of_frame_and_panel(self):
        s = self.start_at_main_screen()
        rows = s.colour_rows()

        def colours(row, first, last):
            # A blank's foreground cannot be seen, and terminals may leave it out.
            return {(cell[1], cell[2]) for cell in rows[row - 1][first - 1:last] if cell[0] != " "}

        self.assertEqual(colours(3, 5, 75), {(BRIGHT_WHITE, BLACK)})       # the frame
        self.assertEqual(colours(4, 13, 20), {(YELLOW, BLACK)})            # the date
        self.assertEqual(colours(4, 66, 73), {(YELLOW, BLACK)})            # the clock
        self.assertEqual(colours(17, 6, 10), {(BRIGHT_WHITE, RED)})        # a label
        self.assertEqual(colours(17, 12, 14), {(YELLOW, RED)})             # the owner's name
        self.assertEqual(colours(2, 30, 47), {(BRIGHT_WHITE, RED)})        # the credit line
        self.assertEqual({cell[2] for cell in rows[1][0:29]}, {RED})       # the red of the restart point

    def test_missing_splash_image_ends_with_status_0(self):
        s = self.start()
        rows = s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        self.assertEqual(rows[11][19:59], "THE FILE USR.SCR IS MISSING, PRESS ENTER")
        s.literal("whatever")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 0)
        settings = s.terminal_settings_after()
        self.assertRegex(settings, r"(?<!-)\becho\b")
        self.assertRegex(settings, r"(?<!-)\bicanon\b")

    def test_short_splash_image_is_missing(self):
        # A header that promises 4000 bytes and holds 10.
        self.write("USR.SCR", plain_splash()[:17])
        s = self.start()
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 0)

    def test_needs_a_terminal(self):
        result = subprocess.run([LEAVEMSG], cwd=self.folder, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=10)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_locale_that_is_not_utf8_draws_the_frame_in_the_terminals_line_drawing(self):
        # No UTF-8 goes to a terminal the locale does not say is UTF-8: the frame is drawn in
        # the terminal's own line drawing (single lines), which tmux keeps as the VT100
        # letters of its line-drawing set (l q w k: corner, line, tee, corner).
        self.write("USR.SCR", plain_splash())
        s = self.start(env={"LC_ALL": "C", "LANG": "C"})
        rows = s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3], timeout=15, what="the main screen")
        self.assertEqual(rows[2][4:75], "l" + "q" * 24 + "w" + "q" * 17 + "w" + "q" * 26 + "k")
        self.assertTrue(all(ord(c) < 128 for row in rows for c in row), "only ASCII is shown")
        self.assertIn("\x0el" + "q" * 24 + "w", s.screen(colours=True), "in the line-drawing set")

    def test_a_too_small_window_shows_a_notice_until_it_fits_again(self):
        s = self.start_at_main_screen()
        s.resize(70, 20)
        s.wait_for_text("at least 80 columns by 25 rows")
        s.resize(80, 25)
        rows = s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3] and "ext 42" in r[20], what="the screen back")
        for number, text in FRAME.items():
            self.assertEqual(rows[number - 1][4:75], text, "row %d" % number)
        self.assertIn("ext 42", rows[20])

    def test_terminate_signal_restores_the_terminal(self):
        s = self.start_at_main_screen()
        s.signal("TERM")
        self.assertNotEqual(s.exit_status(), 0)
        settings = s.terminal_settings_after()
        self.assertRegex(settings, r"(?<!-)\becho\b")


if __name__ == "__main__":
    unittest.main()
