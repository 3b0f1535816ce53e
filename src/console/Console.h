#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "console/Cell.h"
#include "console/DelayedWrap.h"
#include "console/Key.h"
#include "console/LineEditor.h"
#include "console/ScreenImage.h"
#include "console/Terminal.h"

namespace leavemsg {

// What becomes of the echo once Enter ends the line.
enum class EchoAfterLine {
    Stays,    // the typed text (or its masks) stays on the screen
    Removed,  // every cell the echo wrote over gets back what it held before
};

// What else may end a line read (see Console::readLine).
struct LineStop {
    int descriptor;
    std::function<bool()> stops;
};

// The 80x25 colour text screen, keyboard and speaker. The cell array is the
// truth: every operation changes the cells and the cursor; the terminal shows
// them only when the program waits (pollKey, readLine, pause).
class Console {
public:
    static constexpr int LineLimit = 255;  // most characters readLine takes
    static constexpr char MaskCharacter = LineEditor::MaskCharacter;

    explicit Console(Terminal& terminal);

    void moveCursor(int row, int column);
    void setCursorVisible(bool visible);
    // Foreground 0-31 (16-31 blink), background 0-7; the short form keeps the background.
    void setColors(int foreground);
    void setColors(int foreground, int background);
    void setColors(int foreground, int background, int border);

    void writeText(std::string_view text);
    void writeLine(std::string_view text);
    // A blank (or minus sign), the digits, one blank, then a line end.
    void writeNumber(int value);
    void clearScreen();

    // The waiting key, or the empty text. Shows the screen first. With a
    // descriptor, the poll also ends early once that is readable (see Terminal).
    Key pollKey(int alsoWakeOn = -1);
    // Writes the prompt at the cursor and reads a line with echo and editing.
    std::string readLine(std::string_view prompt);
    // As readLine, into a buffer the caller owns and wipes (for passwords). With
    // EchoAfterLine::Removed no trace of the typing is left in the cells, also
    // where the line wrapped or scrolled the screen; the prompt stays.
    // With a stop, the wait for keys also wakes when its descriptor is
    // readable, and the read ends without Enter when `stops` then says so:
    // false, the text typed so far in `line` and its echo left as it stands.
    bool readLine(std::string_view prompt, LineEcho echo, std::string& line,
                  EchoAfterLine after = EchoAfterLine::Stays, const LineStop* stop = nullptr);

    // Drops the keys typed so far and not yet read.
    void discardPendingKeys();

    void beep();
    void playTone(int frequencyHz, int clockTicks);
    // Shows the screen and waits without reading keys.
    void pause(std::chrono::milliseconds length);

    int cursorRow() const { return cursor_.row; }
    int cursorColumn() const { return cursor_.column; }
    bool cursorVisible() const { return cursor_.visible; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    int border() const { return border_; }

    ImageLoadResult loadScreenImage(const std::string& path);
    void disableBreakKey();

    const ScreenCells& cells() const { return cells_; }
    const Cell& cell(int row, int column) const { return cells_[cellIndex(row, column)]; }
    CursorState cursor() const { return cursor_; }

private:
    void putCharacter(unsigned char character);
    void lineEnd();
    void scrollUp();
    std::uint8_t attribute() const { return makeAttribute(foreground_, background_); }

    Terminal& terminal_;
    ScreenCells cells_{};
    CursorState cursor_{};
    DelayedWrap wrap_;
    int foreground_ = 7;
    int background_ = 0;
    int border_ = 0;
};

}  // namespace leavemsg
