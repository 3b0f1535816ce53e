"""Drive a program in tmux at 80x25 as a person would: type keys, read the screen.

Every wait polls the screen with a time bound; nothing relies on a fixed sleep.
"""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ.get(
    "LEAVEMSG_BUILD_DIR",
    os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
LEAVEMSG = os.path.abspath(os.path.join(BUILD_DIR, "leavemsg"))
LEAVEMSG_ADMIN = os.path.abspath(os.path.join(BUILD_DIR, "leavemsg-admin"))

# A tmux server of our own, so tests never touch a user's sessions.
SOCKET = "leavemsg-e2e-%d" % os.getpid()


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", SOCKET, "-f", "/dev/null", *args],
                          check=check, capture_output=True, text=True)


def apply_sgr(state, parameters):
    codes = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
    i = 0
    while i < len(codes):
        code = codes[i]
        if code == 0:
            state.update(fg=None, bg=None, bold=False, blink=False)
        elif code == 1:
            state["bold"] = True
        elif code == 22:
            state["bold"] = False
        elif code == 5:
            state["blink"] = True
        elif code == 25:
            state["blink"] = False
        elif 30 <= code <= 37:
            state["fg"] = code - 30
        elif 90 <= code <= 97:
            state["fg"] = code - 90 + 8
        elif code == 39:
            state["fg"] = None
        elif 40 <= code <= 47:
            state["bg"] = code - 40
        elif 100 <= code <= 107:
            state["bg"] = code - 100 + 8
        elif code == 49:
            state["bg"] = None
        elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            state["fg" if code == 38 else "bg"] = codes[i + 2]
            i += 2
        i += 1


# Terminal colour numbers of the screen's colours (ANSI order: 1 red, 4 blue, 3 yellow/brown).
BLACK, RED, BROWN, WHITE, YELLOW, BRIGHT_WHITE = 0, 1, 3, 7, 11, 15


# The private menu's line as its design gives it.
MENU = "<R>ead,<D>elete,<P>rint Messages,<C>hange Password,<S>art Over or <Q>uit"


def field(text, length):
    return text.ljust(length) if text else ""


def record_bytes(sender, date, time_text, lines):
    """One record as the message file's design gives it, written out by hand: the sender
    padded to 16, each of the seven lines to 67, an empty one left empty."""
    out = '"%s","%s","%s"\r\n' % (field(sender, 16), date, time_text)
    for number in range(7):
        out += '"%s"\r\n' % field(lines[number] if number < len(lines) else "", 67)
    return out.encode("ascii")


def wait_until(predicate, timeout=10.0, what="the sign", shown=None):
    """The one poll of the tests: asks `predicate` every 20 ms until it gives something true and
    returns that; after `timeout` seconds fails, naming `what` and adding what `shown()` tells
    (the screen, say)."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            message = "timed out after %.1f s waiting for %s" % (timeout, what)
            raise AssertionError(message + ("; " + shown() if shown else ""))
        time.sleep(0.02)


def for_each_terminal_type(*terminal_types):
    """Marks a test method that takes a terminal type; one_case_per_terminal_type on its class
    makes one test of it for each type."""
    def mark(method):
        method.terminal_types = terminal_types
        return method
    return mark


def one_case_per_terminal_type(test_class):
    """Replaces each test marked by for_each_terminal_type by one test per type, named
    <test>_under_<type>: each type is its own case, so a failure names it and ctest runs the
    types side by side."""
    for name, method in list(vars(test_class).items()):
        terminal_types = getattr(method, "terminal_types", None)
        if terminal_types is None:
            continue
        delattr(test_class, name)
        for terminal_type in terminal_types:
            def case(self, method=method, terminal_type=terminal_type):
                method(self, terminal_type)
            case.__doc__ = method.__doc__
            setattr(test_class, "%s_under_%s" % (name, terminal_type.replace("-", "_")), case)
    return test_class


def read_text(path):
    """The file's text, or the empty text while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def screen_image(cells, segment=0xB800, offset=0, length=None):
    """The bytes of a USR.SCR holding the given (character, attribute) cells."""
    data = bytes(b for cell in cells for b in cell)
    if length is None:
        length = len(data)
    header = bytes([0xFD, segment & 0xFF, segment >> 8, offset & 0xFF, offset >> 8,
                    length & 0xFF, length >> 8])
    return header + data


def plain_splash():
    """A whole screen of blue-on-white 'S' cells with a mark in the top-left cell."""
    cells = [(ord("S"), 0x71)] * 2000
    cells[0] = (ord("X"), 0x71)
    return screen_image(cells)


class Session:
    """One program running in a detached tmux window of 80x25."""

    def __init__(self, command, cwd, name="t", env=None):
        self.name = name
        self.cwd = cwd
        self.status_file = os.path.join(cwd, ".exit-status")
        environment = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        # The shell records the program's exit status, then keeps the pane open
        # so the screen after the end can be read too.
        script = "cd %s && %s %s; echo $? > %s; stty -a > %s.stty 2>&1; exec sleep 600" % (
            shlex.quote(cwd), environment, command, shlex.quote(self.status_file),
            shlex.quote(self.status_file))
        tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "25",
             "env TERM=xterm-256color bash -c %s" % shlex.quote(script))
        tmux("set-option", "-t", name, "status", "off")
        tmux("resize-window", "-t", name, "-x", "80", "-y", "25", check=False)

    def keys(self, *keys):
        """Send tmux key names (Enter, Escape, C-c, F1, ...) or literal texts with literal()."""
        tmux("send-keys", "-t", self.name, *keys)

    def literal(self, text):
        tmux("send-keys", "-t", self.name, "-l", text)

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-t", self.name]
        if colours:
            args.insert(1, "-e")
        return tmux(*args).stdout

    def colour_rows(self):
        """The 25 rows as lists of (character, foreground, background, blink) cells.

        Colours are numbers 0-15 (bright foregrounds 8-15) or None for the default;
        capture-pane -e gives only the changes, so the state is carried along."""
        state = {"fg": None, "bg": None, "bold": False, "blink": False}
        rows = []
        for line in self.screen(colours=True).split("\n")[:25]:
            cells = []
            i = 0
            while i < len(line):
                if line.startswith("\x1b[", i):
                    end = i + 2
                    while end < len(line) and not line[end].isalpha():
                        end += 1
                    if line[end] == "m":
                        apply_sgr(state, line[i + 2:end])
                    i = end + 1
                    continue
                fg = state["fg"]
                if fg is not None and fg < 8 and state["bold"]:
                    fg += 8
                cells.append((line[i], fg, state["bg"], state["blink"]))
                i += 1
            rows.append(cells)
        rows += [[]] * (25 - len(rows))
        return rows

    def cursor(self):
        """(shown, row, column) of the pane's cursor, row and column from 1."""
        flag, y, x = tmux("display-message", "-p", "-t", self.name,
                          "#{cursor_flag} #{cursor_y} #{cursor_x}").stdout.split()
        return flag == "1", int(y) + 1, int(x) + 1

    def wait_for_cursor(self, row, column, timeout=10.0, what="the cursor"):
        """Waits until the cursor shows at the row and column; returns the moment it did."""
        return wait_until(lambda: self.cursor() == (True, row, column) and time.monotonic(), timeout,
                          "%s at row %d, column %d" % (what, row, column),
                          lambda: "cursor %r, screen:\n%s" % (self.cursor(), self.screen()))

    def rows(self):
        """The 25 rows of the screen, each padded to 80 characters."""
        lines = self.screen().split("\n")[:25]
        lines += [""] * (25 - len(lines))
        return [line.ljust(80) for line in lines]

    def row(self, number):
        """Row 1-25."""
        return self.rows()[number - 1]

    def wait_for(self, predicate, timeout=10.0, what="the screen"):
        """Waits until the rows meet `predicate`; returns them."""
        def rows_if_shown():
            rows = self.rows()
            return rows if predicate(rows) else None
        return wait_until(rows_if_shown, timeout, what, self.shown)

    def shown(self):
        return "screen was:\n" + "\n".join(self.rows())

    def open_private_menu(self, password):
        """As the owner: M, the password and Enter; returns the rows once the menu shows."""
        self.literal("M")
        self.wait_for(lambda r: "Enter your Password:" in r[18], what="the password prompt")
        self.literal(password)
        self.keys("Enter")
        return self.wait_for(lambda r: MENU in r[16], what="the private menu")

    def leave_message(self, sender, line=""):
        """As a visitor: L, the sender and one message line, the other fields empty, then Y at
        the question. Returns once the Y is sent."""
        self.literal("L")
        self.wait_for(lambda r: "You Must Complete the Entry!" in r[16], what="the entry form")
        for text in [sender, line] + [""] * 6:
            if text:
                self.literal(text)
            self.keys("Enter")
        self.wait_for(lambda r: "Is This Correct (Y/N)?" in r[16], what="the question")
        self.literal("Y")

    def wait_for_text(self, text, timeout=10.0):
        return self.wait_for(lambda rows: any(text in r for r in rows), timeout, repr(text))

    def exit_status(self, timeout=10.0):
        return int(wait_until(lambda: read_text(self.status_file).strip(), timeout, "the program to end",
                              self.shown))

    def terminal_settings_after(self):
        """What stty -a printed once the program had ended."""
        self.exit_status()
        return wait_until(lambda: read_text(self.status_file + ".stty"), 5, "stty -a after the end")

    def resize(self, columns, rows):
        tmux("resize-window", "-t", self.name, "-x", str(columns), "-y", str(rows))

    def signal(self, signal_name):
        """Send a signal to the program running in the pane."""
        shell = tmux("display-message", "-p", "-t", self.name, "#{pane_pid}").stdout.strip()
        children = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
        for pid in children:
            subprocess.run(["kill", "-" + signal_name, pid], check=False)

    def program_states(self):
        """The ps state letters of every process below the pane's shell, by command name."""
        pending = [tmux("display-message", "-p", "-t", self.name, "#{pane_pid}").stdout.strip()]
        pids = []
        while pending:
            children = subprocess.run(["pgrep", "-P", pending.pop()], capture_output=True, text=True)
            pids += children.stdout.split()
            pending += children.stdout.split()
        states = {}
        for pid in pids:
            ps = subprocess.run(["ps", "-o", "stat=,comm=", "-p", pid], capture_output=True, text=True)
            if ps.stdout.strip():
                stat, command = ps.stdout.split(None, 1)
                states[command.strip()] = stat
        return states

    def close(self):
        tmux("kill-session", "-t", self.name, check=False)


class ProgramTest(unittest.TestCase):
    """A temporary folder per test, and the program started there on demand."""

    def setUp(self):
        if shutil.which("tmux") is None:
            self.fail("tmux is needed for the end-to-end tests")
        self.folder = tempfile.mkdtemp(prefix="leavemsg-e2e-")
        self.sessions = []

    def tearDown(self):
        for session in self.sessions:
            session.close()
        tmux("kill-server", check=False)
        shutil.rmtree(self.folder, ignore_errors=True)

    def write(self, name, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(os.path.join(self.folder, name), mode) as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.lexists(os.path.join(self.folder, name))

    def start(self, command=None, name=None, env=None):
        session = Session(command or shlex.quote(LEAVEMSG), self.folder,
                          name=name or "t%d" % len(self.sessions), env=env)
        self.sessions.append(session)
        return session

    def start_at_main_screen(self, name="Ann", location="Lab 2", back="3pm", reached="ext 42"):
        """Start with a splash, wait past it and fill in the status panel."""
        return self.start_at_main_screen_with(None, name, location, back, reached)

    def start_at_main_screen_with(self, command, name="Ann", location="Lab 2", back="3pm", reached="ext 42"):
        if not self.exists("USR.SCR"):
            self.write("USR.SCR", plain_splash())
        s = self.start(command)
        s.wait_for(lambda rows: "LEAVE A MESSAGE" in rows[3], timeout=15, what="the main screen")
        for text in (name, location, back, reached):
            s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda rows: reached in rows[20] and re.search(r"TIME: \d\d:\d\d:\d\d", rows[3]),
                   what="the status panel filled in and the clock running")
        return s

    def start_at_main_screen_from_job_control_shell(self):
        """The program typed at the prompt of an interactive shell with job control, where a
        stopped program hands the terminal back to the shell; then past its status panel."""
        if not self.exists("USR.SCR"):
            self.write("USR.SCR", plain_splash())
        s = self.start("bash --norc --noprofile -i")
        s.literal("PS1='$ '; %s" % shlex.quote(LEAVEMSG))
        s.keys("Enter")
        s.wait_for(lambda rows: "LEAVE A MESSAGE" in rows[3], timeout=15, what="the main screen")
        for text in ("Ann", "Lab", "3pm", "ext 1"):
            s.literal(text)
            s.keys("Enter")
        s.wait_for(lambda rows: "ext 1" in rows[20] and re.search(r"TIME: \d\d:\d\d:\d\d", rows[3]),
                   what="the status panel filled in and the clock running")
        return s
