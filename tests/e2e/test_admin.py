"""The owner's tool leavemsg-admin: passwd in a real terminal, splash, preview and list."""
import json
import os
import shlex
import subprocess
import unittest

from tmuxdriver import LEAVEMSG_ADMIN, ProgramTest, record_bytes, tmux

SECRET = "Sesame 42"
HEADER = bytes([0xFD, 0x00, 0xB8, 0x00, 0x00, 0xA0, 0x0F])  # mark, segment B800, offset 0, length 4000


def cell(image, row, column):
    """(character, attribute) of a cell of USR.SCR bytes, row and column from 1."""
    at = len(HEADER) + ((row - 1) * 80 + (column - 1)) * 2
    return image[at], image[at + 1]


class AdminTest(ProgramTest):
    def admin(self, *arguments):
        return subprocess.run([LEAVEMSG_ADMIN, *arguments], cwd=self.folder, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=30)

    # passwd, typed at a terminal

    def start_passwd(self):
        return self.start(shlex.quote(LEAVEMSG_ADMIN) + " passwd")

    def type_hidden(self, s, text, screens):
        for character in text:
            s.literal(character)
            screens.append(s.screen())
        s.keys("Enter")

    def assert_echo_restored(self, s):
        settings = s.terminal_settings_after().split()
        self.assertIn("echo", settings)
        self.assertNotIn("-echo", settings)

    def test_passwd_stores_a_hash_and_never_shows_the_password(self):
        s = self.start_passwd()
        screens = []
        s.wait_for_text("New password for the private menu:")
        self.type_hidden(s, SECRET, screens)
        # Whatever the terminal echoed of the first entry is on the screen by the time
        # the second prompt is.
        screens.append("\n".join(s.wait_for_text("The same password again:")))
        self.type_hidden(s, SECRET, screens)
        self.assertEqual(s.exit_status(), 0)
        screens.append(s.screen())
        self.assertIn("The password is stored in PW.TXT.", screens[-1])
        for screen in screens:
            self.assertNotIn("Sesame", screen)
            self.assertNotIn("42", screen)
        stored = self.read("PW.TXT")
        self.assertTrue(stored.startswith(b'"$y$'), stored)
        self.assertTrue(stored.endswith(b'"\r\n'), stored)
        self.assertNotIn(SECRET.encode(), stored)
        self.assertEqual(os.stat(os.path.join(self.folder, "PW.TXT")).st_mode & 0o777, 0o600)
        self.assert_echo_restored(s)

    def test_the_desk_program_accepts_the_password_passwd_stored(self):
        s = self.start_passwd()
        s.wait_for_text("New password for the private menu:")
        self.type_hidden(s, SECRET, [])
        s.wait_for_text("The same password again:")
        self.type_hidden(s, SECRET, [])
        self.assertEqual(s.exit_status(), 0)

        desk = self.start_at_main_screen()
        desk.literal("M")
        desk.wait_for(lambda rows: "Enter your Password:" in rows[18], what="the password prompt")
        desk.literal(SECRET)
        desk.keys("Enter")
        desk.wait_for(lambda rows: rows[16][3:75].startswith("<R>ead,<D>elete"), what="the private menu")

    def test_passwd_refuses_two_different_entries(self):
        self.write("PW.TXT", '"old one"\r\n')
        s = self.start_passwd()
        s.wait_for_text("New password for the private menu:")
        self.type_hidden(s, "first", [])
        s.wait_for_text("The same password again:")
        self.type_hidden(s, "second", [])
        self.assertEqual(s.exit_status(), 1)
        self.assertIn("the two passwords differ; PW.TXT is unchanged", s.screen())
        self.assertEqual(self.read("PW.TXT"), b'"old one"\r\n')
        self.assert_echo_restored(s)

    def test_passwd_ctrl_c_restores_the_terminal_and_writes_nothing(self):
        s = self.start_passwd()
        s.wait_for_text("New password for the private menu:")
        s.literal("half")
        s.keys("C-c")
        self.assertEqual(s.exit_status(), 130)
        self.assertFalse(self.exists("PW.TXT"))
        self.assert_echo_restored(s)

    def test_passwd_asks_again_for_an_empty_password(self):
        # Enter alone at the desk's prompt would then open the private menu to anyone.
        s = self.start_passwd()
        prompt = "New password for the private menu:"
        s.wait_for_text(prompt)
        for asked in (2, 3):
            s.keys("Enter")
            rows = s.wait_for(lambda r: sum(prompt in row for row in r) == asked, what="the question again")
            self.assertIn("The password cannot be empty.", "\n".join(rows))
            self.assertNotIn("The same password again:", "\n".join(rows))
        self.assertFalse(self.exists("PW.TXT"))
        self.type_hidden(s, SECRET, [])
        s.wait_for_text("The same password again:")
        self.type_hidden(s, SECRET, [])
        self.assertEqual(s.exit_status(), 0)
        self.assertTrue(self.read("PW.TXT").startswith(b'"$y$'))

    def test_passwd_stays_hidden_after_ctrl_z_and_fg(self):
        s = self.start("bash --norc --noprofile -i")
        s.literal("PS1='$ '; %s passwd" % shlex.quote(LEAVEMSG_ADMIN))
        s.keys("Enter")
        prompt = "New password for the private menu:"
        s.wait_for_text(prompt)
        s.literal("half")
        s.keys("C-z")
        s.wait_for_text("Stopped")
        s.literal("fg")
        s.keys("Enter")
        # The entry starts over: the unfinished line went with the stop key.
        s.wait_for(lambda r: sum(prompt in row for row in r) == 2, what="the question again after fg")
        s.literal(SECRET)
        s.keys("Enter")
        # Had the terminal echoed the typing, it would stand there before the next question.
        rows = s.wait_for_text("The same password again:")
        self.assertNotIn("Sesame", "\n".join(rows))
        s.literal(SECRET)
        s.keys("Enter")
        rows = s.wait_for_text("The password is stored in PW.TXT.")
        self.assertNotIn("Sesame", "\n".join(rows))
        self.assertNotIn("half", "\n".join(rows))
        # The shell gets its echo back.
        s.literal("echo back")
        s.wait_for_text("$ echo back")

    def test_passwd_needs_a_terminal(self):
        result = self.admin("passwd")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"needs a terminal", result.stderr)
        self.assertFalse(self.exists("PW.TXT"))

    # splash and preview

    def test_splash_from_plain_text(self):
        self.write("hello.txt", "Hi ╔═╗\nCafé ░▒▓\r\n".encode("utf-8"))
        result = self.admin("splash", "hello.txt")
        self.assertEqual(result.returncode, 0, result.stderr)
        image = self.read("USR.SCR")
        self.assertEqual(len(image), 4007)
        self.assertEqual(image[:7], HEADER)
        expected = {(1, 1): (ord("H"), 0x07), (1, 3): (0x20, 0x07), (1, 4): (201, 0x07), (1, 5): (205, 0x07),
                    (1, 6): (187, 0x07), (1, 7): (0x20, 0x07), (2, 4): (130, 0x07), (2, 6): (176, 0x07),
                    (2, 8): (178, 0x07), (3, 1): (0x20, 0x07), (25, 80): (0x20, 0x07)}
        for (row, column), want in expected.items():
            self.assertEqual(cell(image, row, column), want, "row %d, column %d" % (row, column))

    def test_splash_from_ansi_art(self):
        sauce = (b"SAUCE00" + b"\x1b[2J").ljust(128, b" ")
        art = (b"\x1b[1;33;44mA\x1b[0m\x1b[2C\x1b[5;31mB\r\n\xdb\x1b[0;36m\xb0"
               + b"\x1b[78C!" + b"\x1a" + sauce)
        self.write("art.ans", art)
        result = self.admin("splash", "art.ans")
        self.assertEqual(result.returncode, 0, result.stderr)
        image = self.read("USR.SCR")
        self.assertEqual(image[:7], HEADER)
        expected = {(1, 1): (ord("A"), 0x1E),  # bright yellow on blue
                    (1, 2): (0x20, 0x07), (1, 3): (0x20, 0x07),  # skipped by cursor forward
                    (1, 4): (ord("B"), 0x84),  # red, blinking
                    (2, 1): (0xDB, 0x84),  # the colours go on after CR LF
                    (2, 2): (0xB0, 0x03),  # cyan
                    (2, 80): (ord("!"), 0x03),  # cursor forward stops at column 80
                    (3, 1): (0x20, 0x07)}  # nothing of the SAUCE record
        for (row, column), want in expected.items():
            self.assertEqual(cell(image, row, column), want, "row %d, column %d" % (row, column))

    def test_built_in_splash_and_its_preview(self):
        result = self.admin("splash")
        self.assertEqual(result.returncode, 0, result.stderr)
        image = self.read("USR.SCR")
        self.assertEqual(len(image), 4007)
        self.assertEqual(image[:7], HEADER)
        # The top-left cell is a blank on black, as the desk shows it during the pause.
        character, attribute = cell(image, 1, 1)
        self.assertIn(character, (0, 0x20))
        self.assertEqual(attribute & 0x70, 0)
        attributes = {image[k] for k in range(8, len(image), 2)}
        self.assertGreaterEqual(len(attributes), 6, "a colourful design")

        s = self.start(shlex.quote(LEAVEMSG_ADMIN) + " preview")
        self.assertEqual(s.exit_status(), 0)
        # 25 lines and a line end scroll the first row of an 80x25 pane into its history.
        shown = tmux("capture-pane", "-p", "-t", s.name, "-S", "-25").stdout.split("\n")[:25]
        self.assertEqual(shown[0].rstrip(), "")
        self.assertEqual(shown[1].rstrip(), "  ╔" + "═" * 74 + "╗")
        self.assertEqual(shown[2][:11], "  ║░▒▓█▓▒░ ")
        self.assertEqual(shown[17].rstrip(), "  ║" + " " * 16 + "─" * 16 + " leavemsg " + "─" * 16 + " " * 16 + "║")
        self.assertEqual(shown[23].rstrip(), "  ╚" + "═" * 74 + "╝")
        self.assertIn("\x1b[", s.screen(colours=True))

    def test_bad_splash_input_names_line_and_column_and_writes_nothing(self):
        cases = [
            ("snow.txt", "ok\nab☃\n".encode("utf-8"), "snow.txt: line 2, column 3:"),
            ("wide.txt", ("x" * 81).encode("utf-8"), "wide.txt: line 1, column 81:"),
            ("clear.ans", b"ok\r\n\xdb\x1b[2J", "clear.ans: line 2, column 2:"),
            ("tall.ans", b"r\r\n" * 25 + b"x", "tall.ans: line 26, column 1:"),
        ]
        for name, data, where in cases:
            with self.subTest(name):
                self.write(name, data)
                result = self.admin("splash", name)
                self.assertEqual(result.returncode, 1)
                self.assertIn(where, result.stderr.decode("utf-8"))
                self.assertFalse(self.exists("USR.SCR"))
        # An existing image is left as it was.
        self.write("USR.SCR", b"old image")
        self.assertEqual(self.admin("splash", "snow.txt").returncode, 1)
        self.assertEqual(self.read("USR.SCR"), b"old image")
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(["USR.SCR"] + [c[0] for c in cases]))

    def test_splash_and_preview_refuse_what_is_no_picture_file_at_once(self):
        os.mkfifo(os.path.join(self.folder, "pipe.txt"))
        os.mkdir(os.path.join(self.folder, "folder.txt"))
        self.write("huge.txt", b"x" * (1024 * 1024 + 1))
        cases = [
            (["splash", "/dev/zero"], "/dev/zero: it is not a regular file"),
            (["splash", "pipe.txt"], "pipe.txt: it is not a regular file"),
            (["splash", "folder.txt"], "folder.txt: it is a directory"),
            (["splash", "huge.txt"], "huge.txt: it is larger than 1048576 bytes"),
            (["preview", "/dev/zero"], "/dev/zero: it is not a regular file"),
            (["preview", "pipe.txt"], "pipe.txt: it is not a regular file"),
        ]
        for arguments, reason in cases:
            with self.subTest(arguments=arguments):
                result = self.admin(*arguments)  # a FIFO without a writer would hang: the timeout fails it
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(reason, result.stderr.decode("utf-8"))
                self.assertEqual(result.stdout, b"")
                self.assertFalse(self.exists("USR.SCR"))

    def test_preview_refuses_what_the_desk_could_not_show(self):
        result = self.admin("preview")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"USR.SCR: file not found", result.stderr)
        self.write("short.scr", HEADER + b"A\x07" * 5)
        result = self.admin("preview", "short.scr")
        self.assertEqual(result.returncode, 1)
        self.assertIn(b"short.scr: the file ends after 10 of the 4000 data bytes its header gives", result.stderr)
        self.assertEqual(result.stdout, b"")

    # list

    def test_list_without_a_message_file(self):
        self.assertEqual(self.admin("list").stdout, b"No messages.\n")
        self.assertEqual(json.loads(self.admin("list", "--json").stdout), [])
        self.assertFalse(self.exists("MESSAGE.TXT"))

    def test_list_as_text_and_as_json(self):
        # Two records as the desk writes them, and one edited by hand: a code page
        # 437 byte (130, e acute), an escape byte and a double quote in a bare field.
        hand_edited = (b'"Bob",03/05/01,"0907"\r\n'
                       b'"Caf\x82 at noon \x1b[2J"\r\n""\r\n""\r\n""\r\n""\r\n""\r\n'
                       b'say "hi"\r\n')
        data = (record_bytes("Front desk", "04/12/93", "0915", ["Parcel arrived", "", "Sign at reception"])
                + record_bytes("", "04/12/93", "1002", [])
                + hand_edited)
        self.write("MESSAGE.TXT", data)

        text = self.admin("list")
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertEqual(text.stdout.decode("utf-8"),
                         "1. From Front desk on 04/12/93 at 09:15\n"
                         "   Parcel arrived\n"
                         "   Sign at reception\n"
                         "\n"
                         "2. From (no name) on 04/12/93 at 10:02\n"
                         "\n"
                         "3. From Bob on 03/05/01 at 09:07\n"
                         "   Café at noon ←[2J\n"
                         "   say \"hi\"\n")

        result = self.admin("list", "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Every message carries its number and an id of its own, and all seven lines keep their places.
        listed = json.loads(result.stdout.decode("utf-8"))
        ids = [message.pop("id") for message in listed]
        self.assertEqual(len(set(ids)), 3)
        for id in ids:
            self.assertRegex(id, r"^[0-9a-f]{12}$")
        self.assertEqual(listed, [
            {"number": 1, "sender": "Front desk", "date": "04/12/93", "time": "0915",
             "lines": ["Parcel arrived", "", "Sign at reception", "", "", "", ""]},
            {"number": 2, "sender": "", "date": "04/12/93", "time": "1002", "lines": [""] * 7},
            {"number": 3, "sender": "Bob", "date": "03/05/01", "time": "0907",
             "lines": ["Café at noon ←[2J", "", "", "", "", "", 'say "hi"']},
        ])
        self.assertEqual(self.read("MESSAGE.TXT"), data)

    def test_help_and_version(self):
        for arguments in (["--help"], ["splash", "--help"], ["preview", "--help"], ["list", "--help"],
                          ["passwd", "--help"]):
            with self.subTest(arguments):
                result = self.admin(*arguments)
                self.assertEqual(result.returncode, 0)
                self.assertIn(b"Usage: leavemsg-admin", result.stdout)
        self.assertRegex(self.admin("--version").stdout.decode(), r"^leavemsg-admin \d+\.\d+\.\d+\n$")
        self.assertEqual(self.admin("frobnicate").returncode, 2)
        self.assertEqual(self.admin("list", "--xml").returncode, 2)


if __name__ == "__main__":
    unittest.main()
