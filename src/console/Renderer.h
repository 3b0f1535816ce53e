#pragma once
// Turns the cells the terminal shows and the cells wanted into the bytes that
// change one into the other: the frame a terminal backend writes in one go.
// Pure: the same inputs give the same bytes, and nothing is written here.

#include <optional>
#include <string>
#include <string_view>

#include "console/Cell.h"
#include "console/TerminalCapabilities.h"

namespace leavemsg {

// The attributes a terminal draws with: colours by the PC's numbers (as the
// capabilities index them), -1 for the terminal's own colour after sgr0.
struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// What the terminal shows, as far as the bytes sent so far tell.
struct ShownTerminal {
    ScreenCells cells{};
    bool cellsKnown = false;          // false: the next frame clears the screen and draws every cell
    std::optional<Pen> pen;           // the attributes in force, if known
    std::optional<int> cursorCell;    // the cell the terminal's cursor is on (by cellIndex), if known
    std::optional<bool> cursorShown;  // whether the cursor is visible, if known
    std::optional<bool> lineDrawingOn;  // whether the terminal's line drawing is in force, if known
};

struct Frame {
    std::string bytes;
    ShownTerminal shown;  // the terminal once the bytes are written
};

// The pen that shows a cell on this terminal: bright foregrounds as colours
// 8-15 or as bold, blink where the terminal blinks; on a terminal without
// colours, bright as bold and any background but black in reverse video.
Pen penOf(const Cell& cell, const TerminalCapabilities& caps);

// The bytes that take the terminal from `shown` to the wanted cells and
// cursor. Cells already shown are not sent again, and the attributes stay set
// from one frame to the next; a frame with nothing to change is empty. Every
// other frame starts by placing the cursor absolutely, so text that others
// wrote at the cursor never displaces the program's own cells.
Frame renderFrame(const TerminalCapabilities& caps, const ShownTerminal& shown, const ScreenCells& wanted,
                  CursorState cursor);

// A notice on an otherwise blank screen, cursor hidden (for a window too small
// for the screen): its words wrapped to the window's width, as many lines as
// its rows hold. The next frame redraws everything.
Frame renderNotice(const TerminalCapabilities& caps, std::string_view text, int windowColumns, int windowRows);

// What a terminal is sent when the program takes it over (the alternate screen
// where there is one, the keypad's own sequences, the line drawing where it is
// used), and what gives it back on every way out: the screen cleared to white
// on black with the cursor at the top, plain attributes, the cursor shown, the
// keypad as it was, and the shell's screen again where there is an alternate one.
std::string takeOverBytes(const TerminalCapabilities& caps);
std::string giveBackBytes(const TerminalCapabilities& caps);

}  // namespace leavemsg
