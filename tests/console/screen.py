"""The PC's colour text screen as its buffer holds it: 80 x 25 cells of a
code page 437 character and an attribute (bits 0-3 foreground, 4-6
background, 7 blink)."""

COLUMNS = 80
ROWS = 25


def attribute(foreground, background):
    """The attribute byte of a colour pair in the design's numbering, where a
    foreground of 16-31 is colour n - 16 blinking."""
    blink = 0x80 if foreground >= 16 else 0
    return blink | (background << 4) | (foreground & 0x0F)


class Screen:
    def __init__(self, data):
        if len(data) < COLUMNS * ROWS * 2:
            raise ValueError(f'a screen is 4000 bytes, not {len(data)}')
        self.data = bytes(data[:COLUMNS * ROWS * 2])

    def cell(self, row, column):
        """(character, attribute) at a row and column counted from 1."""
        k = (row - 1) * COLUMNS + (column - 1)
        return self.data[2 * k], self.data[2 * k + 1]

    def text(self, row, first=1, last=COLUMNS):
        return bytes(self.cell(row, c)[0] for c in range(first, last + 1)).decode('cp437')

    def attributes(self, row, first=1, last=COLUMNS):
        return [self.cell(row, c)[1] for c in range(first, last + 1)]

    def contains(self, text):
        return any(text in self.text(r) for r in range(1, ROWS + 1))

    def dump(self):
        """The screen as text, one line a row, for a report."""
        return '\n'.join(f'{r:2} |{self.text(r)}|' for r in range(1, ROWS + 1))


class Expected:
    """A whole screen as the design gives it, to compare cell by cell."""

    def __init__(self, fill_attribute):
        self.chars = [[' '] * COLUMNS for _ in range(ROWS)]
        self.attrs = [[fill_attribute] * COLUMNS for _ in range(ROWS)]

    def put(self, row, column, text, colours):
        for i, ch in enumerate(text):
            self.chars[row - 1][column - 1 + i] = ch
            self.attrs[row - 1][column - 1 + i] = attribute(*colours)

    def differences(self, screen, skip=()):
        """The cells where the screen differs, as readable lines; skip holds
        (row, first, last) spans the caller checks by other means."""
        found = []
        for r in range(1, ROWS + 1):
            for c in range(1, COLUMNS + 1):
                if any(r == sr and sf <= c <= sl for sr, sf, sl in skip):
                    continue
                want_char = self.chars[r - 1][c - 1].encode('cp437')[0]
                want_attr = self.attrs[r - 1][c - 1]
                char, attr = screen.cell(r, c)
                if (char, attr) != (want_char, want_attr):
                    found.append(f'row {r} column {c}: {bytes([char]).decode("cp437")!r} '
                                 f'{attr:#04x}, not {bytes([want_char]).decode("cp437")!r} {want_attr:#04x}')
        return found
