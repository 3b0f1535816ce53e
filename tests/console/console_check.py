"""The desk on a real Linux console: a Debian 12 PC in QEMU, booted to
leavemsg@tty1.service with the kiosk set-up of docs/desk.md. Prints one line a
check and ends with "N passed, N failed" (exit 1 when any failed).
Run by scripts/check-console.sh, which builds the machine's disk image."""

import argparse
import atexit
import base64
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from machine import Machine  # noqa: E402
from screen import Expected, Screen, attribute  # noqa: E402
import sound  # noqa: E402

FOLDER = '/var/lib/leavemsg'
UNIT = 'leavemsg@tty1.service'
PASSWORD = 'Desk42pass'
WRONG_PASSWORD = 'wrongGuess7'
STATUS = ('Ann', 'Lab 2', '3pm', 'ext 42')
SENDER = 'Console visitor!'           # all 16 cells of the sender's field
LINE_1 = 'Hello from the real console, 80x25.'
HIGHEST_EXPOSURE = 1.0

# The design's screens (rows and columns from 1; colours as foreground, background).
WHITE_ON_BLACK = (15, 0)
YELLOW_ON_BLACK = (14, 0)
WHITE_ON_RED = (15, 4)
YELLOW_ON_RED = (14, 4)
FRAME = [
    '╔' + '═' * 24 + '╤' + '═' * 17 + '╤' + '═' * 26 + '╗',
    '║ DATE:' + ' ' * 18 + '│ LEAVE A MESSAGE │' + ' ' * 11 + 'TIME:' + ' ' * 10 + '║',
    '║' + ' ' * 24 + '└' + '─' * 17 + '┘' + ' ' * 26 + '║',
    '╟' + '─' * 69 + '╢',
    '║ Message Left By:' + ' ' * 18 + 'Date:' + ' ' * 14 + 'Time:' + ' ' * 10 + '║',
] + ['║' + ' ' * 69 + '║'] * 8 + ['╚' + '═' * 69 + '╝']
PANEL = [
    ' Name:' + ' ' * 38 + 'Press L to leave a message',
    ' Location:',
    ' Departed at:' + ' ' * 31 + '(Press M for private Menu)',
    ' Will Return at:',
    ' Can be reached at:' + ' ' * 26 + 'Number of Messages:' + ' ' * 6,
]
MENU_LINE = '<R>ead,<D>elete,<P>rint Messages,<C>hange Password,<S>art Over or <Q>uit'


class Check:
    def __init__(self, work):
        self.work = work
        self.passed = 0
        self.failed = 0
        self.figures = {}

    def result(self, ok, text, detail=''):
        if ok:
            self.passed += 1
            print(f'ok   {text}', flush=True)
        else:
            self.failed += 1
            print(f'FAIL {text}', flush=True)
            if detail:
                print('     ' + detail.replace('\n', '\n     '), flush=True)
        return ok


def main_screen(date_text, departed, count_text):
    """The main screen after the owner's status entry, as the design draws it."""
    expected = Expected(attribute(*WHITE_ON_RED))
    for i, text in enumerate(FRAME):
        expected.put(3 + i, 5, text, WHITE_ON_BLACK)
    expected.put(4, 13, date_text, YELLOW_ON_BLACK)
    for i, text in enumerate(PANEL):
        expected.put(17 + i, 5, text, WHITE_ON_RED)
    name, location, back, reached = STATUS
    expected.put(17, 12, name, YELLOW_ON_RED)
    expected.put(18, 16, location, YELLOW_ON_RED)
    expected.put(19, 19, departed, YELLOW_ON_RED)
    expected.put(20, 22, back, YELLOW_ON_RED)
    expected.put(21, 25, reached, YELLOW_ON_RED)
    if count_text:
        expected.put(21, 69, count_text, YELLOW_ON_RED)
    return expected


class Desk:
    """The check's view of the desk PC."""

    def __init__(self, machine, check):
        self.m = machine
        self.check = check
        self.shots = 0

    def screen(self):
        return Screen(self.m.vga_text())

    def keep(self, name):
        """Keeps the screen's buffer and a screendump image beside it."""
        self.shots += 1
        base = f'{self.shots:02}-{name}'
        data = self.m.vga_text()
        with open(os.path.join(self.check.work, base + '.vga'), 'wb') as file:
            file.write(data)
        self.m.screendump(base)
        return Screen(data)

    def wait(self, predicate, bound=20):
        """Polls the screen until predicate(screen) holds; the last screen, and
        whether it held."""
        deadline = time.monotonic() + bound
        while True:
            screen = self.screen()
            if predicate(screen):
                return screen, True
            if time.monotonic() > deadline:
                return screen, False
            time.sleep(0.25)

    def wait_text(self, row, column, text, bound=20):
        return self.wait(lambda s: s.text(row, column, column + len(text) - 1) == text, bound)

    def sh(self, command, bound=30):
        return self.m.shell(command, bound)

    def out(self, command, bound=30):
        return self.sh(command, bound)[1].strip()

    def file_bytes(self, path):
        status, output = self.sh(f'base64 -w0 {path}')
        return base64.b64decode(output.strip()) if status == 0 else None

    def main_pid(self):
        return self.out(f'systemctl show -P MainPID {UNIT}')

    def type_status(self):
        for text in STATUS:
            self.m.type(text + '\r')


def boot(image, work, check):
    """The machine booted to its serial shell: KVM when it starts in time, else
    QEMU's own emulation."""
    for accel, first_output, shell in (('kvm', 15, 90), ('tcg', 60, 300)):
        machine = Machine(image, work, accel)
        if machine.wait_for_output(first_output) and machine.wait_for_shell(shell):
            seconds = time.monotonic() - machine.started
            check.figures['accel'] = accel
            check.figures['boot to shell'] = seconds
            check.result(True, f'boots with {accel.upper()} to the serial shell in {seconds:.0f} s')
            return machine
        machine.stop()
        print(f'note {accel.upper()}: no shell on the serial port in time', flush=True)
    check.result(False, 'boots to the serial shell')
    return None


def run(desk, check):
    m = desk.m
    sh, out = desk.sh, desk.out

    # The desk on tty1 before the owner's first steps: the missing-image notice.
    notice = 'THE FILE USR.SCR IS MISSING, PRESS ENTER'
    screen, ok = desk.wait_text(12, 20, notice, 90)
    seconds = time.monotonic() - m.started
    check.figures['boot to desk'] = seconds
    desk.keep('missing-image')
    check.result(ok, f'tty1 shows the missing-image notice at row 12, column 20, {seconds:.0f} s after power on',
                 screen.dump())
    status, vcsa = sh('base64 -w0 /dev/vcsa1')
    same = status == 0 and base64.b64decode(vcsa.strip())[4:] == desk.screen().data
    check.result(same, "the VGA text buffer at 0xB8000 holds what the kernel's /dev/vcsa1 holds")
    check.result(out('cat /proc/sys/kernel/sysrq') == '0' and out('cut -f1 /proc/sys/kernel/printk') == '1',
                 'the kiosk set-up is in force: kernel.sysrq 0, console log level 1')

    # The owner's first steps (docs/desk.md): the splash, and the password typed
    # at the keyboard on a console of its own.
    status, output = sh(f'leavemsg-admin -C {FOLDER} splash')
    check.result(status == 0 and out(f'stat -c "%U:%G %a" {FOLDER}/USR.SCR') == 'leavemsg:leavemsg 600',
                 'leavemsg-admin -C /var/lib/leavemsg splash makes USR.SCR, leavemsg:leavemsg 600', output)
    sh(f'rm -f /run/passwd-status; (openvt -c 8 -s -w -- sh -c "leavemsg-admin -C {FOLDER} passwd; '
       f'echo \\$? >/run/passwd-status") >/dev/null 2>&1 &')
    screen, asked = desk.wait(lambda s: 'assword' in ''.join(s.text(r) for r in range(1, 26)), 20)
    for _ in range(2):
        m.type(PASSWORD + '\r')
        time.sleep(0.5)
    done = False
    for _ in range(40):
        if out('cat /run/passwd-status 2>/dev/null') == '0':
            done = True
            break
        time.sleep(0.25)
    sh('chvt 1')
    check.result(asked and done and out(f'stat -c "%U:%G %a" {FOLDER}/PW.TXT') == 'leavemsg:leavemsg 600',
                 'leavemsg-admin passwd, typed twice at the keyboard on tty8, makes PW.TXT, leavemsg:leavemsg 600',
                 screen.dump())

    # The owner's status, set ahead, so that every start of the desk shows it.
    name, location, back, reached = STATUS
    status, output = sh(f"leavemsg-admin -C {FOLDER} status set --name '{name}' --location '{location}' "
                        f"--back '{back}' --reach '{reached}'")
    check.result(status == 0 and out(f'stat -c "%U:%G %a" {FOLDER}/STATUS.TXT') == 'leavemsg:leavemsg 600',
                 'leavemsg-admin -C /var/lib/leavemsg status set makes STATUS.TXT, leavemsg:leavemsg 600', output)

    # Enter at the notice: the service starts the desk again, now with the splash.
    image = desk.file_bytes(f'{FOLDER}/USR.SCR')
    m.sendkey('ret')
    pressed = time.monotonic()
    splash = image[7:7 + 4000] if image else b''

    def shows_splash(s):
        return len(splash) == 4000 and s.data[2:] == splash[2:] and s.cell(1, 1)[0] == 0x20
    screen, ok = desk.wait(shows_splash, 20)
    desk.keep('splash')
    check.result(ok, 'Enter ends the notice; the splash shows USR.SCR cell for cell, its top-left cell blank',
                 screen.dump())
    screen, ok = desk.wait_text(3, 5, FRAME[0], 20)
    check.figures['enter to main screen'] = time.monotonic() - pressed
    check.result(ok, f'the main screen follows, {check.figures["enter to main screen"]:.1f} s after the Enter',
                 screen.dump())

    # The status panel, from the status set ahead.
    screen, ok = desk.wait_text(21, 25, STATUS[3], 15)
    screen = desk.keep('main-screen')
    date_text = out('date +%m/%d/%y')
    departed = screen.text(19, 19, 22)
    expected = main_screen(date_text, departed, ' 0 ')
    # Checked apart: the credit line (its text is the program's own), the clock.
    differences = expected.differences(screen, skip=[(2, 30, 47), (4, 66, 73)])
    check.result(ok and not differences and re.fullmatch(r'\d{4}', departed) is not None,
                 'the main screen: frame, panel, status values and colours as designed, cell for cell',
                 '\n'.join(differences[:20]) + '\n' + screen.dump())
    clock = screen.text(4, 66, 73)
    credit_ok = (screen.attributes(2, 30, 47) == [attribute(*WHITE_ON_RED)] * 18
                 and screen.text(2, 30, 47).strip() != '')
    check.result(credit_ok, f'the credit line "{screen.text(2, 30, 47)}" at row 2, column 30 in bright white on red')
    time.sleep(1.2)
    later = desk.screen()
    check.result(re.fullmatch(r'\d\d:\d\d:\d\d', clock) is not None and later.text(4, 66, 73) != clock
                 and later.attributes(4, 66, 73) == [attribute(*YELLOW_ON_BLACK)] * 8,
                 f'the clock runs at row 4, column 66 in yellow on black ({clock}, then {later.text(4, 66, 73)})')

    # A visitor's message: L, the fields, Enter, Y.
    m.type('L')
    screen, ok = desk.wait_text(17, 48, 'You Must Complete the Entry!', 10)
    check.result(ok, 'L opens the form: "You Must Complete the Entry!" at row 17, column 48', screen.dump())
    m.type(SENDER)
    time.sleep(0.5)
    m.type('x')                       # the 17th key: the full field's tone
    time.sleep(0.8)
    m.type('\r' + LINE_1 + '\r')
    for _ in range(6):
        m.type('\r')
    screen, ok = desk.wait_text(17, 48, '      Is This Correct (Y/N)?', 10)
    check.result(ok, 'after the eighth field: "Is This Correct (Y/N)?"', screen.dump())
    time.sleep(0.3)
    m.type('x')                       # no answer: the bell
    time.sleep(0.8)
    m.type('Y')
    screen, ok = desk.wait_text(21, 69, ' 1 ', 10)
    screen = desk.keep('message-stored')
    check.result(ok and screen.text(17, 49, 75) == 'Press L to leave a message ',
                 'Y stores it: the count reads 1, "Press L to leave a message" is back', screen.dump())
    shown_date, shown_time = screen.text(7, 47, 54), screen.text(7, 66, 69)
    record = (f'"{SENDER}","{shown_date}","{shown_time}"\r\n"{LINE_1.ljust(67)}"\r\n' + '""\r\n' * 6).encode()
    stored = desk.file_bytes(f'{FOLDER}/MESSAGE.TXT')
    owner = out(f'stat -c "%U:%G %a" {FOLDER}/MESSAGE.TXT')
    check.result(stored == record and shown_date == date_text and owner == 'leavemsg:leavemsg 600',
                 f'MESSAGE.TXT, leavemsg:leavemsg 600, holds the message byte for byte ({len(record)} bytes)',
                 f'stored {stored!r}\nwanted {record!r}')

    # A second form, filled to its end and given up: the tone again, which
    # also parts the bell above from the beeps after it in the recording (it
    # holds the speaker's sounds one after the other, without the silence
    # between them).
    m.type('L')
    desk.wait_text(17, 48, 'You Must Complete the Entry!', 10)
    m.type('abcdefghijklmnop')
    time.sleep(0.5)
    m.type('q')
    time.sleep(0.8)
    for _ in range(17):
        m.sendkey('backspace')
    screen, ok = desk.wait(lambda s: s.text(17, 49, 74) == 'Press L to leave a message' and
                           s.text(7, 24, 39) == ' ' * 16, 10)
    check.result(ok, 'Backspace in the empty first field gives the form up; the panel is back', screen.dump())

    # M with a wrong password, then the right one.
    m.type('m')
    screen, ok = desk.wait_text(19, 49, 'Enter your Password:', 10)
    check.result(ok, 'M asks "Enter your Password:" at row 19, column 49', screen.dump())
    m.type(WRONG_PASSWORD)
    time.sleep(0.3)
    screen = desk.screen()
    hidden = screen.attributes(19, 70, 70 + len(WRONG_PASSWORD) - 1) == [attribute(4, 4)] * len(WRONG_PASSWORD)
    check.result(hidden, 'the password is typed red on red')
    m.type('\r')
    screen, ok = desk.wait_text(19, 49, 'Invalid Password, Press ENTER', 10)
    check.result(ok, 'a wrong password: "Invalid Password, Press ENTER"', screen.dump())
    # Enter counts only after the wait that follows a wrong password (a second).
    for _ in range(3):
        time.sleep(1.5)
        m.type('\r')
        screen, ok = desk.wait_text(19, 49, '(Press M for private Menu)   ', 5)
        if ok:
            break
    check.result(ok, 'Enter after the wait puts "(Press M for private Menu)" back', screen.dump())
    journal = out('journalctl -q -o cat -t leavemsg --no-pager')
    check.result('wrong password' in journal and WRONG_PASSWORD not in journal
                 and out(f'journalctl -q -b -o cat --no-pager --grep={WRONG_PASSWORD} | wc -l') == '0',
                 f'the journal\'s line for it, without the typed text: "{journal.splitlines()[-1] if journal else ""}"',
                 journal)
    m.type('m')
    desk.wait_text(19, 49, 'Enter your Password:', 10)
    m.type(PASSWORD + '\r')
    screen, ok = desk.wait_text(17, 4, MENU_LINE, 15)
    screen = desk.keep('private-menu')
    check.result(ok and screen.attributes(17, 4, 75) == [attribute(*WHITE_ON_RED)] * 72
                 and screen.text(21, 50, 71) == 'Number of Messages: 1 ',
                 'the right password opens the private menu: its line, the count 1', screen.dump())

    # The reader, D, S.
    m.type('r')
    screen, ok = desk.wait_text(17, 4, '  Press ENTER to Continue', 10)
    screen = desk.keep('reader')
    check.result(ok and screen.text(7, 24, 39) == SENDER and screen.text(9, 7, 73) == LINE_1.ljust(67)
                 and screen.attributes(9, 7, 73) == [attribute(*YELLOW_ON_BLACK)] * 67,
                 'R shows the message in the frame, yellow on black', screen.dump())
    m.type('\r')
    end_text = 'No More Messages, Press ENTER to Continue.....'
    screen, ok = desk.wait_text(10, 16, end_text, 10)
    screen = desk.keep('reader-end')
    check.result(ok and screen.attributes(10, 16, 61) == [attribute(30, 0)] * 46,
                 'then "No More Messages" at row 10, column 16, blinking yellow on black', screen.dump())
    m.type('\r')
    desk.wait_text(17, 4, MENU_LINE, 10)
    m.type('d')
    screen, ok = desk.wait_text(17, 4, '  Are you Sure (Y/N)?', 10)
    m.type('y')
    screen, ok2 = desk.wait(lambda s: s.text(17, 4, 75) == MENU_LINE and s.text(21, 69, 71) == ' 0 ', 10)
    gone = sh(f'test -e {FOLDER}/MESSAGE.TXT')[0] != 0
    check.result(ok and ok2 and gone, 'D and Y delete MESSAGE.TXT; the count reads 0', screen.dump())
    m.type('s')
    screen, ok = desk.wait(lambda s: all(s.text(17 + i, 5, 4 + len(PANEL[i])) == PANEL[i] for i in range(5))
                           and s.text(17, 12, 14) == '   ', 10)
    check.result(ok, 'S starts over: the status panel is empty and asks again', screen.dump())
    desk.type_status()  # typed at the keyboard, as the design's status entry has it
    screen, ok = desk.wait_text(21, 25, STATUS[3], 15)

    # Kiosk: the machine's own keys do nothing for a visitor.
    kiosk(desk, check)

    # kill -9 of the program: the service brings the desk back on tty1.
    pid = desk.main_pid()
    sh(f'kill -9 {pid}')
    killed = time.monotonic()
    screen, ok = desk.wait(lambda s: s.text(3, 5, 75) == FRAME[0] and s.text(21, 25, 30) == STATUS[3]
                           and desk.main_pid() not in ('0', pid), 30)
    seconds = time.monotonic() - killed
    check.figures['kill to desk'] = seconds
    check.result(ok and seconds <= 10 and out('fgconsole') == '1',
                 f'kill -9 of the program: the desk is back on tty1 with its status panel in {seconds:.1f} s',
                 screen.dump())

    # The live system's view.
    live_view(desk, check)

    # Q ends the program after its warning; the service starts it afresh.
    m.type('m')
    desk.wait_text(19, 49, 'Enter your Password:', 10)
    m.type(PASSWORD + '\r')
    desk.wait_text(17, 4, MENU_LINE, 10)
    pid = desk.main_pid()
    m.type('q')
    screen, ok = desk.wait_text(17, 18, ' All Messages will be DELETED, Are You Sure (Y/N)?', 10)
    m.type('y')
    screen, ok2 = desk.wait(lambda s: s.text(3, 5, 75) == FRAME[0] and desk.main_pid() not in ('0', pid), 30)
    check.result(ok and ok2, 'Q and Y end the program; the service starts it again to the main screen',
                 screen.dump())


# Keys a visitor could try, as the monitor names them, and what they are
# (SysRq is Alt with Print Screen, as on a PC keyboard).
KIOSK_KEYS = [
    ('ctrl-c', 'Ctrl+C'), ('ctrl-z', 'Ctrl+Z'), ('ctrl-backslash', 'Ctrl+\\'), ('ctrl-d', 'Ctrl+D'),
    *[(f'alt-f{n}', f'Alt+F{n}') for n in range(1, 13)],
    ('ctrl-alt-f2', 'Ctrl+Alt+F2'), ('ctrl-alt-f3', 'Ctrl+Alt+F3'),
    ('alt-right', 'Alt+Right'), ('alt-left', 'Alt+Left'), ('alt-up', 'Alt+Up'),
    ('alt-print-h', 'Alt+SysRq+H'), ('alt-print-k', 'Alt+SysRq+K'), ('alt-print-r', 'Alt+SysRq+R'),
    ('alt-print-e', 'Alt+SysRq+E'), ('alt-print-b', 'Alt+SysRq+B'),
    ('ctrl-alt-delete', 'Ctrl+Alt+Del'), ('ctrl-alt-backspace', 'Ctrl+Alt+Backspace'),
    ('scroll_lock', 'Scroll Lock (Hold)'), ('shift-pgup', 'Shift+PgUp'),
]


# The login prompts and shells on a virtual console, where a keyboard reaches them.
LOGINS = ("for f in $(grep -lxE 'agetty|login|[a-z]*sh' /proc/[0-9]*/comm 2>/dev/null); do "
          't=$(readlink ${f%/comm}/fd/0); case "$t" in /dev/tty[0-9]*) echo "$(cat $f) on $t";; esac; done')


def kiosk(desk, check):
    m = desk.m
    # One serial command a key: the console in front, the desk's process, the
    # boot, and any login prompt or shell elsewhere.
    state = (f'fgconsole; systemctl show -P MainPID {UNIT}; cat /proc/sys/kernel/random/boot_id; ' + LOGINS)
    before = desk.out(state).splitlines()
    tried = []
    for key, name in KIOSK_KEYS:
        clock = desk.screen().text(4, 66, 73)
        m.sendkey(key)
        time.sleep(1.2)
        screen = desk.screen()
        now = desk.out(state).splitlines()
        problems = []
        if now[:1] != ['1']:
            problems.append('another console is in front')
        if now[1:2] != before[1:2]:
            problems.append('the desk program ended')
        if now[2:3] != before[2:3]:
            problems.append('the machine rebooted')
        if now[3:]:
            problems.append('something waits for a login: ' + '; '.join(now[3:]))
        if screen.text(3, 5, 75) != FRAME[0] or screen.text(17, 12, 14) != STATUS[0]:
            problems.append("the desk's screen is not whole")
        if screen.text(4, 66, 73) == clock:
            problems.append('the clock stands still')
        if screen.contains('login:'):
            problems.append('a login prompt shows')
        tried.append(name)
        check.result(not problems, f'{name} at the desk: no shell, no login, the desk goes on',
                     '; '.join(problems) + '\n' + screen.dump())
        if problems:
            desk.sh('chvt 1')
            before = desk.out(state).splitlines()
    check.figures['kiosk keys'] = tried
    # The control: with the SysRq keys and the console log level as Debian has
    # them, for a moment, the same look at the screen sees the kernel write
    # over the desk.
    desk.sh("echo 438 >/proc/sys/kernel/sysrq; echo 7 4 1 7 >/proc/sys/kernel/printk")
    m.sendkey('alt-print-h')
    screen, seen = desk.wait(lambda s: s.contains('sysrq') or s.contains('SysRq'), 10)
    desk.keep('sysrq-open')
    desk.sh("echo 0 >/proc/sys/kernel/sysrq; echo 1 4 1 7 >/proc/sys/kernel/printk")
    check.result(seen, "the control: with Debian's kernel.sysrq 438 and log level 7, Alt+SysRq+H writes "
                 "the kernel's help over the desk", screen.dump())
    # Nothing of the kernel's on the desk's console.
    desk.sh('echo "<3>check: a kernel error line" >/dev/kmsg')
    time.sleep(0.5)
    check.result(not desk.screen().contains('kernel error line'),
                 "a kernel error message stays off the desk's console (log level 1)")


def live_view(desk, check):
    out = desk.out
    rating = out(f'systemd-analyze security {UNIT} --no-pager', 60)
    found = re.search(r'Overall exposure level for \S+: ([0-9.]+)', rating)
    exposure = float(found.group(1)) if found else None
    check.figures['live exposure'] = exposure
    check.result(exposure is not None and exposure <= HIGHEST_EXPOSURE,
                 f'systemd-analyze security {UNIT} on the live system: {exposure} (at most {HIGHEST_EXPOSURE})',
                 rating[-2000:])
    limits = out(f'systemctl show -p MemoryMax -p TasksMax -p LimitFSIZE {UNIT}')
    values = dict(line.split('=', 1) for line in limits.splitlines() if '=' in line)
    bounded = all(values.get(k, 'infinity') not in ('infinity', '18446744073709551615', '')
                  for k in ('MemoryMax', 'TasksMax', 'LimitFSIZE'))
    check.result(bounded, 'the desk runs with limits on memory, tasks and file size: '
                 + ', '.join(f'{k} {v}' for k, v in values.items()), limits)
    pid = desk.main_pid()
    modes = out(f'stat -L -c "%a" /proc/{pid}/root/dev/shm /proc/{pid}/root/run/dbus/system_bus_socket 2>&1')
    check.result(modes.split() == ['0', '0'],
                 "/dev/shm and the system D-Bus socket are out of the desk's reach", modes)
    listing = out(f'stat -c "%n %U:%G %a" {FOLDER} {FOLDER}/* {FOLDER}/.[!.]* 2>/dev/null')
    lines = {}
    for line in listing.splitlines():
        path, owner, mode = line.rsplit(' ', 2)
        lines[path] = f'{owner} {mode}'
    wanted = {FOLDER: 'leavemsg:leavemsg 700', f'{FOLDER}/USR.SCR': 'leavemsg:leavemsg 600',
              f'{FOLDER}/PW.TXT': 'leavemsg:leavemsg 600'}
    check.result(all(lines.get(k) == v for k, v in wanted.items())
                 and all(v == 'leavemsg:leavemsg 600' or k == FOLDER for k, v in lines.items()),
                 'the owners and modes in /var/lib/leavemsg: the folder 0700, every file 0600, all leavemsg\'s',
                 listing)


def speaker(path, check):
    found = sound.sounds(path)
    described = ', '.join(f'{s["frequency"]:.0f} Hz {s["length"] * 1000:.0f} ms' for s in found[:8])
    tones = [i for i, s in enumerate(found) if 1400 <= s['frequency'] <= 1600]
    print('note the speaker\'s sounds in order: ' + described, flush=True)
    tone = found[tones[0]] if tones else None
    if tone:
        check.figures['tone'] = (tone['frequency'], tone['length'])
    check.result(tone is not None and 0.040 <= tone['length'] <= 0.075,
                 'the full field\'s tone: ' + (f'{tone["frequency"]:.1f} Hz for {tone["length"] * 1000:.1f} ms'
                                               if tone else 'none') + ' (about 1500 Hz, one tick of 55 ms)',
                 'sounds: ' + described)
    bell = found[tones[0] + 1] if tones and tones[0] + 1 < len(found) else None
    if bell:
        check.figures['bell'] = (bell['frequency'], bell['length'])
    check.result(bell is not None and abs(bell['frequency'] - tone['frequency']) > 100
                 and 0.06 <= bell['length'] <= 0.25,
                 'a refused key\'s bell: ' + (f'{bell["frequency"]:.1f} Hz for {bell["length"] * 1000:.1f} ms'
                                             if bell else 'none'), 'sounds: ' + described)


def main():
    # A stopped check stops its machine too (the finally below).
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    signal.signal(signal.SIGHUP, lambda number, frame: sys.exit(128 + number))
    parser = argparse.ArgumentParser()
    parser.add_argument('--image', required=True, help='folder with disk.ext4, vmlinuz and initrd.img')
    parser.add_argument('--work', required=True, help='folder for the screens, the recording and the logs')
    args = parser.parse_args()
    check = Check(args.work)
    started = time.monotonic()
    machine = boot(args.image, args.work, check)
    if machine:
        atexit.register(machine.stop)
        desk = Desk(machine, check)
        try:
            run(desk, check)
        except Exception as error:  # a machine that stops answering ends the check
            check.result(False, f'the check ran to its end ({type(error).__name__}: {error})')
        finally:
            machine.stop()
        speaker(machine.wav_path, check)
    figures = check.figures
    print(f'figures: {figures}', flush=True)
    print(f'check-console: {time.monotonic() - started:.0f} s; screens, recording and logs in {args.work}')
    print(f'{check.passed} passed, {check.failed} failed')
    return 1 if check.failed else 0


if __name__ == '__main__':
    sys.exit(main())
