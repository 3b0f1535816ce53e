"""A PC in QEMU for the console check: its serial root shell, its monitor,
its VGA text buffer, its keyboard and its speaker."""

import json
import os
import re
import select
import socket
import subprocess
import time

# The monitor's sendkey names of the characters a check types (US layout).
SHIFTED = {
    '!': '1', '@': '2', '#': '3', '$': '4', '%': '5', '^': '6', '&': '7', '*': '8',
    '(': '9', ')': '0', '_': 'minus', '+': 'equal', '{': 'bracket_left',
    '}': 'bracket_right', ':': 'semicolon', '"': 'apostrophe', '<': 'comma',
    '>': 'dot', '?': 'slash', '|': 'backslash', '~': 'grave_accent',
}
PLAIN = {
    ' ': 'spc', '-': 'minus', '=': 'equal', '[': 'bracket_left', ']': 'bracket_right',
    ';': 'semicolon', "'": 'apostrophe', ',': 'comma', '.': 'dot', '/': 'slash',
    '\\': 'backslash', '`': 'grave_accent', '\r': 'ret', '\n': 'ret',
}


def key_names(text):
    """The sendkey names that type text."""
    names = []
    for ch in text:
        if ch.isascii() and ch.isalpha():
            names.append('shift-' + ch.lower() if ch.isupper() else ch)
        elif ch.isdigit():
            names.append(ch)
        elif ch in PLAIN:
            names.append(PLAIN[ch])
        elif ch in SHIFTED:
            names.append('shift-' + SHIFTED[ch])
        else:
            raise ValueError(f'no key types {ch!r}')
    return names


class Channel:
    """A unix socket read with a bound on every wait."""

    def __init__(self, path, bound):
        deadline = time.monotonic() + bound
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        self.buffer = b''

    def send(self, data):
        self.sock.sendall(data)

    def read_until(self, pattern, bound):
        """Reads until the regular expression (bytes) matches; returns the match
        and drops what it consumed. None when the bound passes first."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + bound
        while True:
            match = regex.search(self.buffer)
            if match:
                self.buffer = self.buffer[match.end():]
                return match
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.sock], [], [], min(left, 0.2))
            if ready:
                data = self.sock.recv(65536)
                if not data:
                    return None
                self.buffer += data

    def close(self):
        self.sock.close()


class Machine:
    """The desk PC: kernel, initrd and disk from the image folder, booted with
    the VGA console in text mode, a serial root shell and the speaker to a WAV."""

    def __init__(self, image, work, accel):
        self.work = work
        self.accel = accel
        self.monitor_path = os.path.join(work, 'monitor.sock')
        self.serial_path = os.path.join(work, 'serial.sock')
        self.wav_path = os.path.join(work, 'speaker.wav')
        for path in (self.monitor_path, self.serial_path):
            if os.path.exists(path):
                os.unlink(path)
        machine = 'pc,pcspk-audiodev=snd0'
        command = [
            'qemu-system-x86_64', '-machine', machine, '-accel', accel,
            *(['-cpu', 'host'] if accel == 'kvm' else []),
            '-m', '1024', '-smp', '2',
            '-kernel', os.path.join(image, 'vmlinuz'), '-initrd', os.path.join(image, 'initrd.img'),
            # no-scroll: the console scrolls by copying, so the screen always
            # starts at 0xB8000 (hardware scrolling would move its start).
            '-append', 'root=/dev/vda rw nomodeset no-scroll console=tty1 console=ttyS0,115200 '
                       'systemd.show_status=false',
            '-drive', f'file={os.path.join(image, "disk.ext4")},format=raw,if=virtio',
            '-snapshot', '-vga', 'std', '-display', 'none', '-nic', 'none',
            '-audiodev', f'wav,id=snd0,path={self.wav_path}',
            '-chardev', f'socket,id=serial0,path={self.serial_path},server=on,wait=off',
            '-serial', 'chardev:serial0',
            '-qmp', f'unix:{self.monitor_path},server=on,wait=off',
        ]
        self.log = open(os.path.join(work, f'qemu-{accel}.log'), 'w')
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.started = time.monotonic()
        self.serial = Channel(self.serial_path, 10)
        self.monitor = Channel(self.monitor_path, 10)
        self.qmp('qmp_capabilities')
        self.command_number = 0

    def wait_for_output(self, bound):
        """True when the machine has written anything on its serial port."""
        return self.serial.read_until(rb'.', bound) is not None

    def wait_for_shell(self, bound):
        return self.serial.read_until(rb'CHECK-SHELL-READY', bound) is not None

    def stop(self):
        if self.log.closed:
            return
        if self.process.poll() is None:
            try:
                self.qmp('quit')
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.log.close()

    # The monitor (QMP, which also carries the human monitor's commands).
    def qmp(self, command, arguments=None, bound=30):
        request = {'execute': command}
        if arguments:
            request['arguments'] = arguments
        self.monitor.send(json.dumps(request).encode() + b'\n')
        while True:
            match = self.monitor.read_until(rb'([^\n]*)\n', bound)
            if match is None:
                raise RuntimeError(f'the monitor did not answer {command!r}')
            answer = json.loads(match.group(1))
            if 'return' in answer:
                return answer['return']
            if 'error' in answer:
                raise RuntimeError(f'the monitor refused {command!r}: {answer["error"]}')

    def hmp(self, command, bound=30):
        return self.qmp('human-monitor-command', {'command-line': command}, bound)

    def sendkey(self, name):
        # Held briefly and released before the next key goes down, so that
        # the same key twice is two presses and none overtakes another in the
        # keyboard's small buffer.
        self.hmp(f'sendkey {name} 40')
        time.sleep(0.09)

    def type(self, text):
        for name in key_names(text):
            self.sendkey(name)

    def vga_text(self):
        """The 4000 bytes of the VGA text buffer at 0xB8000: character and
        attribute of every cell, row by row."""
        path = os.path.join(self.work, 'vga.bin')
        self.hmp(f'pmemsave 0xb8000 4000 "{path}"')
        with open(path, 'rb') as file:
            return file.read()

    def screendump(self, name):
        path = os.path.join(self.work, name + '.png')
        self.qmp('screendump', {'filename': path, 'format': 'png'})
        return path

    # The serial shell.
    def shell(self, command, bound=30):
        """Runs a command in the root shell; returns (status, output)."""
        self.command_number += 1
        mark = f'CHECK-DONE-{self.command_number}'
        self.serial.send(f'{command}\nprintf "\\n{mark} %d\\n" $?\n'.encode())
        match = self.serial.read_until(rf'([\s\S]*?)\n{mark} (\d+)\n'.encode(), bound)
        if match is None:
            raise RuntimeError(f'the serial shell did not finish {command!r}')
        return int(match.group(2)), match.group(1).decode(errors='replace').replace('\r', '')
