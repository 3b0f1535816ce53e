#include "console/Console.h"

#include <algorithm>
#include <optional>

#include "console/ScreenImage.h"

namespace leavemsg {

Console::Console(Terminal& terminal) : terminal_(terminal) {
    cells_.fill(Cell{' ', makeAttribute(7, 0)});
}

void Console::moveCursor(int row, int column) {
    cursor_.row = std::clamp(row, 1, ScreenRows);
    cursor_.column = std::clamp(column, 1, ScreenColumns);
    wrap_.cancel();
}

void Console::setCursorVisible(bool visible) { cursor_.visible = visible; }

void Console::setColors(int foreground) { foreground_ = foreground & 0x1F; }

void Console::setColors(int foreground, int background) {
    foreground_ = foreground & 0x1F;
    background_ = background & 0x07;
}

void Console::setColors(int foreground, int background, int border) {
    setColors(foreground, background);
    border_ = border & 0x0F;
}

void Console::scrollUp() {
    std::copy(cells_.begin() + ScreenColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - ScreenColumns, cells_.end(), Cell{' ', attribute()});
}

void Console::lineEnd() {
    wrap_.cancel();
    cursor_.column = 1;
    if (cursor_.row == ScreenRows) {
        scrollUp();
    } else {
        ++cursor_.row;
    }
}

void Console::putCharacter(unsigned char character) {
    if (wrap_.takePending()) lineEnd();
    cells_[cellIndex(cursor_.row, cursor_.column)] = Cell{character, attribute()};
    cursor_.column = wrap_.columnAfter(cursor_.column);
}

void Console::writeText(std::string_view text) {
    for (char c : text) putCharacter(static_cast<unsigned char>(c));
}

void Console::writeLine(std::string_view text) {
    writeText(text);
    lineEnd();
}

void Console::writeNumber(int value) {
    // The magnitude as unsigned, so the most negative int has one too.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    writeLine((value < 0 ? "-" : " ") + std::to_string(magnitude) + " ");
}

void Console::clearScreen() {
    cells_.fill(Cell{' ', attribute()});
    moveCursor(1, 1);
}

Key Console::pollKey(int alsoWakeOn) { return terminal_.readKey(cells_, cursor_, KeyWait::UntilNextSecond, alsoWakeOn); }

std::string Console::readLine(std::string_view prompt) {
    std::string line;
    readLine(prompt, LineEcho::Plain, line);
    return line;
}

namespace {

// The cells a line's echo wrote over, each as it was before its first change,
// so that they can be put back. They are kept by their place on the screen as
// it stands: when the line scrolls the screen up, they move up with it.
class OverwrittenCells {
public:
    void remember(const ScreenCells& cells, int index) {
        std::optional<Cell>& saved = saved_[static_cast<std::size_t>(index)];
        if (!saved) saved = cells[static_cast<std::size_t>(index)];
    }

    // The top row left the screen; the new bottom row holds nothing of the echo yet.
    void scrolledUp() {
        std::move(saved_.begin() + ScreenColumns, saved_.end(), saved_.begin());
        std::fill(saved_.end() - ScreenColumns, saved_.end(), std::nullopt);
    }

    void putBack(ScreenCells& cells) const {
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) cells[i] = *saved_[i];
        }
    }

private:
    std::array<std::optional<Cell>, ScreenCellCount> saved_{};
};

}  // namespace

bool Console::readLine(std::string_view prompt, LineEcho echo, std::string& line, EchoAfterLine after,
                       const LineStop* stop) {
    writeText(prompt);
    if (wrap_.takePending()) lineEnd();

    LineEditor editor(line, LineLimit, echo);
    const bool wasVisible = cursor_.visible;
    cursor_.visible = true;
    const std::uint8_t colours = attribute();

    // The line is laid out from its start cell, row by row; it scrolls the
    // screen up when it would run past row 25.
    int start = cellIndex(cursor_.row, cursor_.column);
    OverwrittenCells overwritten;

    const auto show = [&] {
        if (echo == LineEcho::None) return;  // no cell changes; the cursor waits at the start
        while (start + static_cast<int>(line.size()) >= ScreenCellCount) {
            scrollUp();
            overwritten.scrolledUp();
            start -= ScreenColumns;
        }
        const std::string shown = editor.nextEcho();
        for (std::size_t i = 0; i < shown.size() && start + static_cast<int>(i) < ScreenCellCount; ++i) {
            const int at = start + static_cast<int>(i);
            overwritten.remember(cells_, at);
            cells_[at] = Cell{static_cast<unsigned char>(shown[i]), colours};
        }
        const int at = start + static_cast<int>(editor.caret());
        cursor_.row = at / ScreenColumns + 1;
        cursor_.column = at % ScreenColumns + 1;
    };

    show();
    bool stopped = false;
    for (;;) {
        const Key key = terminal_.readKey(cells_, cursor_, KeyWait::Forever, stop != nullptr ? stop->descriptor : -1);
        if (key.empty() && stop != nullptr && stop->stops()) {
            stopped = true;
            break;
        }
        const LineEditor::Outcome outcome = editor.press(key);
        if (outcome == LineEditor::Outcome::Ended) break;
        if (outcome == LineEditor::Outcome::Full) terminal_.beep();
        if (outcome == LineEditor::Outcome::Edited) show();
    }

    if (after == EchoAfterLine::Removed) overwritten.putBack(cells_);
    // The cursor goes to column 1 of the row after the line's end.
    const bool laidOut = echo != LineEcho::None && !line.empty();
    const int lastCell = start + static_cast<int>(laidOut ? line.size() - 1 : 0);
    cursor_.row = lastCell / ScreenColumns + 1;
    cursor_.column = ScreenColumns;
    cursor_.visible = wasVisible;
    lineEnd();
    return !stopped;
}

void Console::beep() { terminal_.beep(); }

void Console::playTone(int frequencyHz, int clockTicks) { terminal_.playTone(frequencyHz, clockTicks); }

void Console::pause(std::chrono::milliseconds length) { terminal_.pause(cells_, cursor_, length); }

ImageLoadResult Console::loadScreenImage(const std::string& path) { return loadScreenImageFile(cells_, path); }

// The terminal has no function-key line: all 25 rows are the program's already.
void Console::discardPendingKeys() { terminal_.discardPendingKeys(); }

void Console::disableBreakKey() { terminal_.disableBreakKey(); }

}  // namespace leavemsg
