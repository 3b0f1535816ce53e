"""The terminal backend in a real terminal: keys under each terminal type, break keys
before the first main screen, the clock's second, text written by others, a stopped
output, the small window, and the terminal given back on every way out."""
import fcntl
import os
import random
import re
import shlex
import signal
import struct
import subprocess
import termios
import time
import unittest

from tmuxdriver import (LEAVEMSG, BLACK, RED, YELLOW, ProgramTest, for_each_terminal_type,
                        one_case_per_terminal_type, plain_splash, tmux, wait_until)

TERMINAL_TYPES = ("tmux-256color", "screen", "xterm-256color", "vt220", "linux")
CLOCK = re.compile(r"TIME: (\d\d):(\d\d):(\d\d)")
BELL = b"\x07"
ENTRY_FORM_PROMPT = b"You Must Complete the Entry"  # its "!" may stand there already


def shown_clock(rows):
    found = CLOCK.search(rows[3])
    return found.group(0)[6:] if found else None


@one_case_per_terminal_type
class TerminalTest(ProgramTest):
    def start_piped(self, env=None):
        """Start the program with everything it writes also copied to a file."""
        s = self.start(env=env)
        s.output_file = os.path.join(self.folder, ".output-%s" % s.name)
        tmux("pipe-pane", "-t", s.name, "-o", "cat >> %s" % shlex.quote(s.output_file))
        return s

    def output(self, s):
        try:
            with open(s.output_file, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def start_at_main_screen_as(self, terminal_type):
        self.write("USR.SCR", plain_splash())
        s = self.start_piped(env={"TERM": terminal_type})
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3], timeout=15, what="the main screen")
        for text in ("Ann", "Lab 2", "3pm", "ext 42"):
            s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda r: "ext 42" in r[20] and shown_clock(r), what="the status panel filled in")
        return s

    def output_up_to(self, s, start, mark, timeout=10.0):
        """What the program wrote from byte `start` of its output up to the first `mark` after it,
        with the mark."""
        written = wait_until(lambda: mark in self.output(s)[start:] and self.output(s)[start:], timeout,
                             "%r in the output" % mark, s.shown)
        return written[:written.find(mark)]

    def bells_at_the_idle_screen(self, s, idle_screen, *keys):
        """How many bells the keys bring at the idle screen, and the screen once the form that
        L opens after them is shown. L is the sign they have all been answered, as the program
        takes keys in order: the bells are counted in what it wrote before that form. Backspace
        in the form's empty first field goes back to the idle screen, which must then look as
        `idle_screen` (or, when that is None, is returned as it looks)."""
        start = len(self.output(s))
        for key in keys:
            s.keys(key)
        s.literal("L")
        written = self.output_up_to(s, start, ENTRY_FORM_PROMPT)
        at_the_form = s.wait_for(lambda r: ENTRY_FORM_PROMPT.decode() in r[16], what="the entry form")
        s.keys("BSpace")
        if idle_screen is None:
            back = s.wait_for(lambda r: "Press L to leave a message" in r[16], what="the idle screen")
        else:
            back = s.wait_for(lambda r: self.without_clock(r) == self.without_clock(idle_screen),
                              what="the idle screen as it was")
        return written.count(BELL), at_the_form, back

    def without_clock(self, rows):
        return rows[:3] + rows[4:]

    def outside_the_form(self, rows):
        """The rows without the clock's, and without what opening the entry form writes: the
        stamp row 7 and row 17 from the prompt's column 48 on."""
        return rows[:3] + rows[4:6] + rows[7:16] + [rows[16][:47]] + rows[17:]

    @for_each_terminal_type(*TERMINAL_TYPES)
    def test_keys_are_one_key_each(self, terminal_type):
        s = self.start_at_main_screen_as(terminal_type)
        # Idle, nothing beeps: no answer of the terminal comes back as a key. Backing out of
        # the form leaves the idle screen as the panel's redraw draws it from then on.
        bells, _, screen = self.bells_at_the_idle_screen(s, None)
        self.assertEqual(bells, 0)
        # Keypad Enter is Enter there, which the idle loop refuses with one beep;
        # Shift+F5 is one key, not its bytes one by one; Alt+L is not L. None draws anything.
        for key in ("KPEnter", "S-F5", "M-l"):
            bells, at_the_form, _ = self.bells_at_the_idle_screen(s, screen, key)
            self.assertEqual(bells, 1, key)
            self.assertEqual(self.outside_the_form(at_the_form), self.outside_the_form(screen), key)

        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        for key in ("KP1", "KP2", "KP3", "KP0"):
            s.keys(key)
        s.keys("C-j")  # not Enter: the field stays open and the typing goes on in it
        s.literal("x")
        rows = s.wait_for(lambda r: r[6][23:28] == "1230x", what="the keypad digits in the field")
        self.assertEqual(rows[6][28:39], " " * 11)
        s.keys("Enter")
        rows = s.wait_for(lambda r: r[6][23:39] == "1230x" + " " * 11 and "1230x" not in r[8],
                          what="Enter ending the field")
        if terminal_type != "vt220":
            cells = s.colour_rows()
            self.assertEqual(cells[3][66][1:3], (YELLOW, BLACK), "the clock's colours")
            self.assertEqual(cells[16][0][2], RED, "the red left of the panel")
        s.signal("TERM")
        self.assertEqual(s.exit_status(), 143)

    def assert_still_running_then_ends_on_sigterm(self, s, echo_shown):
        for key in ("C-c", "C-\\", "C-z"):
            s.keys(key)
        # The break keys show nothing; an x typed after them shows once they have been read.
        s.literal("x")
        s.wait_for(echo_shown, timeout=15, what="the x typed after the break keys")
        states = s.program_states()
        self.assertIn("leavemsg", states)
        self.assertNotIn("T", states["leavemsg"], "the program was stopped")
        self.assertFalse(self.exists(".exit-status"), "the program ended on a break key")
        s.signal("TERM")
        self.assertEqual(s.exit_status(), 143)
        settings = s.terminal_settings_after()
        for mode in ("icanon", "isig", "echo", "icrnl", "ixon"):
            self.assertRegex(settings, r"(^|\s)%s(\s|$)" % mode, "the shell's %s is back" % mode)

    def test_break_keys_during_the_splash_are_keys(self):
        self.write("USR.SCR", plain_splash())
        s = self.start()
        s.wait_for(lambda r: r[0].startswith(" SSS"), what="the splash")
        # The keys wait in the queue; the program goes on past the splash as usual.
        self.assert_still_running_then_ends_on_sigterm(
            s, lambda r: "LEAVE A MESSAGE" in r[3] and r[16].startswith("     Name: x "))

    def test_break_keys_at_the_missing_image_screen_are_keys(self):
        s = self.start()
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        self.assert_still_running_then_ends_on_sigterm(
            s, lambda r: "THE FILE USR.SCR IS MISSING, PRESS ENTER x" in r[11])

    def test_a_splash_that_never_opens_does_not_hold_off_sigterm(self):
        # A named pipe with no writer as the splash: were it opened as a file, the open would
        # block where no key or flag is looked at; SIGTERM must end the program all the same.
        os.mkfifo(os.path.join(self.folder, "USR.SCR"))
        s = self.start()
        wait_until(lambda: "leavemsg" in s.program_states(), 5, "the program to start")
        s.signal("TERM")
        self.assertEqual(s.exit_status(), 143)
        self.assertRegex(s.terminal_settings_after(), r"(^|\s)icanon(\s|$)")

    def program_pids(self, s):
        """The pids of the leavemsg processes anywhere below the pane's shell."""
        pending = [tmux("display-message", "-p", "-t", s.name, "#{pane_pid}").stdout.strip()]
        found = []
        while pending:
            children = subprocess.run(["pgrep", "-P", pending.pop()], capture_output=True, text=True).stdout.split()
            pending += children
            for pid in children:
                command = subprocess.run(["ps", "-o", "comm=", "-p", pid], capture_output=True, text=True)
                if command.stdout.strip() == "leavemsg":
                    found.append(pid)
        return found

    def test_a_stop_from_outside_gives_the_shell_its_terminal_until_fg(self):
        # Under a job-control shell, where a stopped program hands the terminal back.
        s = self.start_at_main_screen_from_job_control_shell()
        pids = self.program_pids(s)
        self.assertEqual(len(pids), 1)
        subprocess.run(["kill", "-TSTP", pids[0]], check=True)
        rows = s.wait_for(lambda r: any("Stopped" in row for row in r), what="the shell's report of the stop")
        self.assertFalse(any("LEAVE A MESSAGE" in row for row in rows), "the program's screen was left")
        # The shell reads a line with echo again: its terminal modes are back.
        s.literal("echo back at the shell")
        s.keys("Enter")
        s.wait_for(lambda r: any(row.rstrip() == "back at the shell" for row in r), what="the shell's echo")
        s.literal("fg")
        s.keys("Enter")
        # The modes are set again before the screen is drawn, so the drawing is the sign.
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3] and "ext 1" in r[20], what="the screen drawn again")
        # Keys are raw again: a break key is a key, and L opens the form at once.
        s.keys("C-c")
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the program answering")
        subprocess.run(["kill", "-TERM", pids[0]], check=True)
        s.wait_for(lambda r: [row.rstrip() for row in r if row.strip()][-1] == "$",
                   what="the shell's prompt after the end")

    def pane_tty(self, s):
        return tmux("display-message", "-p", "-t", s.name, "#{pane_tty}").stdout.strip()

    def wait_for_next_second(self, s, timeout=5):
        seen = shown_clock(s.rows())
        return s.wait_for(lambda r: shown_clock(r) not in (None, seen), timeout=timeout, what="the clock's next second")

    def test_text_written_by_others_at_the_cursor_leaves_the_clock_in_its_cells(self):
        # As a kernel message on a console: written at the terminal's cursor, wherever the
        # program's last frame left it.
        s = self.start_at_main_screen()
        self.wait_for_next_second(s)
        with open(self.pane_tty(s), "wb", buffering=0) as tty:
            tty.write(b"\r\n[   12.345678] sysrq: HELP : loglevel(0-9)\r\n")
        rows = s.wait_for(lambda r: any("sysrq: HELP" in row for row in r), what="the foreign text")
        below = [i for i, row in enumerate(rows) if "sysrq: HELP" in row][0] + 1
        for _ in range(2):
            rows = self.wait_for_next_second(s)
            self.assertRegex(rows[3][65:73], r"^\d\d:\d\d:\d\d$")
            self.assertEqual(rows[below][:4], "    ", "the clock's digits went to the foreign text's cursor")
        self.assertTrue(any("sysrq: HELP" in row for row in rows), "the foreign text stays until a full draw")

    @for_each_terminal_type("linux", "vt220")
    def test_the_exit_clears_the_screen_on_terminals_without_an_alternate_screen(self, terminal_type):
        s = self.start(env={"TERM": terminal_type})
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        s.keys("Enter")
        self.assert_ends_on_a_cleared_screen(s, 0, terminal_type)

    def test_quitting_clears_the_screen_on_the_linux_console(self):
        self.write("PW.TXT", '"Sesame"\r\n')
        s = self.start_at_main_screen_as("linux")
        s.open_private_menu("Sesame")
        s.literal("Q")
        s.wait_for_text("WARNING!!!!,")
        s.literal("Y")
        self.assert_ends_on_a_cleared_screen(s, 0, "linux")

    def assert_ends_on_a_cleared_screen(self, s, status, terminal_type):
        """The program ended with the status on a cleared screen; its status files are removed
        for the next start in the same folder (the session stays, as closing the last one would
        end the tmux server under the next start)."""
        self.assertEqual(s.exit_status(), status)
        rows = s.wait_for(lambda r: all(not row.strip() for row in r), what="the screen cleared")
        self.assertEqual(len(rows), 25)
        self.assertEqual(s.cursor(), (True, 1, 1))
        if terminal_type == "linux":
            self.assertTrue(all(cell[2] in (BLACK, None) for row in s.colour_rows() for cell in row))
        os.remove(s.status_file)
        os.remove(s.status_file + ".stty")

    def wait_for_window_size(self, tty, columns, rows, timeout=5.0):
        """Wait until the terminal has the size (and the program its SIGWINCH): tmux joins
        resizes that come close together into one."""
        def size():
            return struct.unpack("HHHH", fcntl.ioctl(tty, termios.TIOCGWINSZ, b"\0" * 8))[:2]
        wait_until(lambda: size() == (rows, columns), timeout, "the window to become %dx%d" % (columns, rows),
                   shown=lambda: "it is %r" % (size(),))

    def test_a_stopped_output_holds_up_neither_the_keys_nor_the_end(self):
        # What the console's Hold key does: the terminal takes no more output.
        s = self.start_at_main_screen_as("xterm-256color")
        tty = os.open(self.pane_tty(s), os.O_RDWR | os.O_NOCTTY)
        try:
            termios.tcflow(tty, termios.TCOOFF)
            s.literal("L")  # the form opens unseen
            # Full redraws (about 6 KB each) while nothing goes out: far more than the
            # program keeps for later (64 KiB), so it drops them and draws once, in full.
            for width in (81, 80) * 20:
                s.resize(width, 25)
                self.wait_for_window_size(tty, width, 25)
            before = s.rows()
            written_before = len(self.output(s))
            termios.tcflow(tty, termios.TCOON)
            rows = s.wait_for(lambda r: "You Must Complete the Entry!" in r[16] and "LEAVE A MESSAGE" in r[3],
                              what="the form, drawn once the output goes on")
            self.assertNotIn("You Must Complete the Entry!", before[16])
            self.assertLess(len(self.output(s)) - written_before, 64 * 1024 + 16 * 1024,
                            "the frames drawn while the output was stopped were kept")
            self.assertEqual(rows[2][4:75], "╔" + "═" * 24 + "╤" + "═" * 17 + "╤" + "═" * 26 + "╗", "the frame whole again")
            s.literal("Zed")
            s.wait_for(lambda r: r[6][23:26] == "Zed", what="the typing in the form")

            # Stopped again, SIGTERM still ends it, however long the output stays stopped.
            termios.tcflow(tty, termios.TCOOFF)
            s.signal("TERM")
            self.assertEqual(s.exit_status(timeout=3), 143)
            self.assertRegex(s.terminal_settings_after(), r"(^|\s)icanon(\s|$)")
        finally:
            termios.tcflow(tty, termios.TCOON)
            os.close(tty)

    def test_every_signal_that_ends_the_program_gives_the_terminal_back(self):
        names = ("HUP", "INT", "QUIT", "TERM", "USR1", "USR2", "ALRM", "XCPU", "VTALRM", "PROF", "IO",
                 "PWR", "STKFLT", "PIPE", "RTMIN", "RTMAX")
        for name in names:
            number = getattr(signal, "SIG" + name)
            with self.subTest(signal=name):
                s = self.start()
                s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
                for pid in self.program_pids(s):
                    os.kill(int(pid), number)
                self.assertEqual(s.exit_status(), 128 + number)
                settings = s.terminal_settings_after()
                for mode in ("icanon", "isig", "echo", "icrnl", "ixon"):
                    self.assertRegex(settings, r"(^|\s)%s(\s|$)" % mode, "the shell's %s is back" % mode)
                self.assertFalse(any("USR.SCR" in row for row in s.rows()), "the program's screen was left")
                os.remove(s.status_file)
                os.remove(s.status_file + ".stty")

    def test_a_file_grown_past_the_size_limit_does_not_end_the_program(self):
        s = self.start()
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER")
        for pid in self.program_pids(s):
            os.kill(int(pid), signal.SIGXFSZ)
        s.literal("x")
        s.wait_for_text("THE FILE USR.SCR IS MISSING, PRESS ENTER x")
        s.keys("Enter")
        self.assertEqual(s.exit_status(), 0)

    @for_each_terminal_type("tmux-256color", "screen", "xterm-256color")
    def test_keypad_enter_ends_a_field_where_the_keypad_has_its_own_keys(self, terminal_type):
        s = self.start_at_main_screen_as(terminal_type)
        s.literal("L")
        s.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        s.literal("ab")
        s.keys("C-j")  # Ctrl+J stays no Enter
        s.keys("KPEnter")
        s.literal("c")
        rows = s.wait_for(lambda r: "c" in r[8][6:73], what="the c in the first message line")
        self.assertEqual(rows[6][23:39], "ab" + " " * 14)

    def test_the_small_window_notice_is_whole_and_keys_typed_at_it_are_dropped(self):
        self.write("USR.SCR", plain_splash())
        s = self.start()
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3], timeout=15, what="the main screen")
        s.resize(40, 10)
        rows = s.wait_for(lambda r: r[0].rstrip() == "Please make this window at least 80",
                          what="the notice's first line")
        self.assertEqual(rows[1].rstrip(), "columns by 25 rows")
        s.literal("abc")
        s.keys("Enter")
        s.resize(80, 25)
        s.wait_for(lambda r: "LEAVE A MESSAGE" in r[3], what="the main screen again")
        s.literal("x")
        rows = s.wait_for(lambda r: r[16].startswith("     Name: x"), what="the x in the name field")
        self.assertTrue(rows[16].startswith("     Name: x   "), rows[16])

    def test_the_clock_shows_the_current_second(self):
        s = self.start_at_main_screen()
        generator = random.Random(7)
        for _ in range(8):
            # Samples at scattered places in the second.
            time.sleep(generator.random())
            before = time.time()
            shown = shown_clock(s.rows())
            after = time.time()
            # The screen may be a moment behind the clock: a new second shows within
            # a few milliseconds of its start, the allowance here is far wider.
            allowed = {time.strftime("%H:%M:%S", time.localtime(t)) for t in (before - 0.25, before, after)}
            self.assertIn(shown, allowed, "the clock showed %s between %.3f and %.3f" % (shown, before, after))


if __name__ == "__main__":
    unittest.main()
