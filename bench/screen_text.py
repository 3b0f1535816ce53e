"""What a terminal of 80x25 shows for the bytes a program writes to it.

The idle benchmark reads the clock back from the screen, not from the raw bytes, so that
any renderer's way of reaching the clock's cells (absolute or relative cursor moves,
backspaces, repeats, a whole redraw) counts the same.
"""

ROWS, COLUMNS = 25, 80


class ScreenText:
    """The characters a terminal of 80x25 would show for the bytes fed to it.

    A small VT100/xterm model: enough cursor movement, erasing, scrolling and
    repetition for what curses-style renderers send, so that the clock's row can
    be read back. Colours and modes are skipped; escape sequences may be split
    across reads.
    """

    def __init__(self):
        self.grid = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.wrap_pending = False
        self.top, self.bottom = 0, ROWS - 1
        self.saved = (0, 0)
        self.last_character = " "
        self.state = "ground"
        self.sequence = bytearray()
        self.utf8 = bytearray()
        self.utf8_left = 0

    def text(self):
        return "\n".join("".join(row) for row in self.grid)

    def cells(self, row, column, length):
        """The text of length cells from row, column (counted from 1)."""
        return "".join(self.grid[row - 1][column - 1:column - 1 + length])

    def feed(self, data):
        for byte in data:
            handler = getattr(self, "_" + self.state)
            handler(byte)

    # States of the byte parser.
    def _ground(self, byte):
        if self.utf8_left:
            if 0x80 <= byte < 0xC0:
                self.utf8.append(byte)
                self.utf8_left -= 1
                if not self.utf8_left:
                    self._put(self.utf8.decode("utf-8", "replace"))
                return
            self.utf8_left = 0  # a broken sequence: take this byte afresh
        if byte == 0x1B:
            self.state, self.sequence = "escape", bytearray()
        elif byte == 0x0D:
            self.column, self.wrap_pending = 0, False
        elif byte in (0x0A, 0x0B, 0x0C):
            self._line_feed()
        elif byte == 0x08:
            self.column, self.wrap_pending = max(0, self.column - 1), False
        elif byte == 0x09:
            self.column = min(COLUMNS - 1, (self.column // 8 + 1) * 8)
        elif byte < 0x20 or byte == 0x7F:
            pass
        elif byte < 0x80:
            self._put(chr(byte))
        elif byte >= 0xC0:
            self.utf8 = bytearray([byte])
            self.utf8_left = 1 if byte < 0xE0 else 2 if byte < 0xF0 else 3

    def _escape(self, byte):
        self.state = "ground"
        if byte == ord("["):
            self.state = "csi"
        elif byte == ord("]"):
            self.state = "string"
        elif byte in b"PX^_":
            self.state = "string"
        elif byte in b"()*+-./#%":
            self.state = "designate"
        elif byte == ord("7"):
            self.saved = (self.row, self.column)
        elif byte == ord("8"):
            self.row, self.column = self.saved
        elif byte == ord("D"):
            self._line_feed()
        elif byte == ord("E"):
            self.column = 0
            self._line_feed()
        elif byte == ord("M"):
            if self.row == self.top:
                self._scroll(-1)
            else:
                self.row = max(0, self.row - 1)
        elif byte == ord("c"):
            self.__init__()

    def _designate(self, byte):
        self.state = "ground"

    def _string(self, byte):
        # OSC, DCS and the like end with BEL or ESC \ (the backslash is swallowed too).
        if byte == 0x07:
            self.state = "ground"
        elif byte == 0x1B:
            self.state = "designate"

    def _csi(self, byte):
        if byte < 0x40 or byte > 0x7E:
            self.sequence.append(byte)
            return
        self.state = "ground"
        self._control(chr(byte), bytes(self.sequence))

    # Actions.
    def _put(self, character):
        if self.wrap_pending:
            self.column = 0
            self._line_feed()
        self.wrap_pending = False
        self.grid[self.row][self.column] = character
        self.last_character = character
        if self.column == COLUMNS - 1:
            self.wrap_pending = True
        else:
            self.column += 1

    def _line_feed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll(1)
        else:
            self.row = min(ROWS - 1, self.row + 1)

    def _scroll(self, lines):
        """Scrolls the scrolling region up by lines (down when negative)."""
        region = self.grid[self.top:self.bottom + 1]
        blank = [[" "] * COLUMNS for _ in range(min(abs(lines), len(region)))]
        region = region[lines:] + blank if lines > 0 else blank + region[:lines]
        self.grid[self.top:self.bottom + 1] = region

    def _control(self, final, sequence):
        if sequence[:1] in (b"?", b">", b"<", b"=") or any(b < 0x30 for b in sequence):
            return  # private modes, keypad and cursor styles: nothing to show
        numbers = [int(p) if p.isdigit() else 0 for p in sequence.decode().split(";")] or [0]
        first = numbers[0]
        count = max(1, first)
        self.wrap_pending = False
        if final in "Hf":
            row = numbers[0] if numbers[0] else 1
            column = numbers[1] if len(numbers) > 1 and numbers[1] else 1
            self.row, self.column = min(ROWS, row) - 1, min(COLUMNS, column) - 1
        elif final == "A":
            self.row = max(0, self.row - count)
        elif final in "Be":
            self.row = min(ROWS - 1, self.row + count)
        elif final in "Ca":
            self.column = min(COLUMNS - 1, self.column + count)
        elif final == "D":
            self.column = max(0, self.column - count)
        elif final == "E":
            self.row, self.column = min(ROWS - 1, self.row + count), 0
        elif final == "F":
            self.row, self.column = max(0, self.row - count), 0
        elif final in "G`":
            self.column = min(COLUMNS, count) - 1
        elif final == "d":
            self.row = min(ROWS, count) - 1
        elif final == "J":
            self._erase_display(first)
        elif final == "K":
            self._erase_line(first)
        elif final == "X":
            end = min(COLUMNS, self.column + count)
            self.grid[self.row][self.column:end] = [" "] * (end - self.column)
        elif final == "P":
            line = self.grid[self.row]
            del line[self.column:self.column + count]
            line.extend([" "] * (COLUMNS - len(line)))
        elif final == "@":
            line = self.grid[self.row]
            line[self.column:self.column] = [" "] * count
            del line[COLUMNS:]
        elif final in "LM" and self.top <= self.row <= self.bottom:
            saved_top, self.top = self.top, self.row
            self._scroll(-count if final == "L" else count)
            self.top = saved_top
        elif final == "S":
            self._scroll(count)
        elif final == "T":
            self._scroll(-count)
        elif final == "b":
            for _ in range(count):
                self._put(self.last_character)
        elif final == "r":
            top = numbers[0] if numbers[0] else 1
            bottom = numbers[1] if len(numbers) > 1 and numbers[1] else ROWS
            self.top, self.bottom = top - 1, min(ROWS, bottom) - 1
            self.row = self.column = 0
        elif final == "s":
            self.saved = (self.row, self.column)
        elif final == "u":
            self.row, self.column = self.saved

    def _erase_display(self, mode):
        if mode == 2 or mode == 3:
            self.grid = [[" "] * COLUMNS for _ in range(ROWS)]
            return
        self._erase_line(mode)
        rows = range(self.row + 1, ROWS) if mode == 0 else range(0, self.row)
        for row in rows:
            self.grid[row] = [" "] * COLUMNS

    def _erase_line(self, mode):
        line = self.grid[self.row]
        if mode == 0:
            line[self.column:] = [" "] * (COLUMNS - self.column)
        elif mode == 1:
            line[:self.column + 1] = [" "] * (self.column + 1)
        else:
            self.grid[self.row] = [" "] * COLUMNS
