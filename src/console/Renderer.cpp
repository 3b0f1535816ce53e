#include "console/Renderer.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "console/GlyphTable.h"

namespace leavemsg {

namespace {

constexpr int LastCell = ScreenCellCount - 1;

int rowOf(int index) { return index / ScreenColumns; }
int columnOf(int index) { return index % ScreenColumns; }

// What shows a cell's glyph: its bytes, and whether they go out in the terminal's line drawing.
struct GlyphBytes {
    std::string_view bytes;
    bool lineDrawing = false;
};

// UTF-8 where the character set is; otherwise the terminal's line drawing where it has the
// line, else the nearest ASCII look-alike. Text in the colour of its background cannot be
// seen on the colour screen; a terminal without colours shows a blank there too, so masked
// input stays hidden.
GlyphBytes glyphOfCell(const Cell& cell, const TerminalCapabilities& caps) {
    const bool hidden = !caps.hasColours() && cell.foreground() == cell.background();
    const unsigned char code = hidden ? ' ' : cell.character;
    if (caps.utf8) return {utf8GlyphOf(code)};
    const auto letter = static_cast<unsigned char>(Cp437LineDrawingLetters[code]);
    if (letter != 0 && !caps.lineDrawing[letter].empty()) return {caps.lineDrawing[letter], true};
    return {std::string_view(&Cp437AsciiLookAlikes[code], 1)};
}

std::string repeatedText(const std::string& piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += piece;
    return out;
}

// The shortest way to move the cursor from `from` to `to`: cup always works;
// along a row, cuf/cub or their one-column forms, or writing the cells in
// between again when they are unchanged and already in the current pen.
std::string cursorMove(const TerminalCapabilities& caps, const ShownTerminal& shown, int to) {
    const std::optional<int>& from = shown.cursorCell;
    if (from && *from == to) return {};
    std::string best = caps.moveTo[to];
    if (!from || rowOf(*from) != rowOf(to)) return best;

    const auto consider = [&best](std::string candidate) {
        if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
    };
    const int distance = to - *from;
    if (distance < 0) {
        consider(caps.left[-distance]);
        if (!caps.oneLeft.empty() && caps.oneLeft.size() * -distance < best.size()) {
            consider(repeatedText(caps.oneLeft, -distance));
        }
        return best;
    }
    consider(caps.right[distance]);
    if (!caps.oneRight.empty() && caps.oneRight.size() * distance < best.size()) {
        consider(repeatedText(caps.oneRight, distance));
    }
    if (shown.cellsKnown && shown.pen && (caps.utf8 || shown.lineDrawingOn == false)) {
        std::string rewrite;
        for (int index = *from; index < to && rewrite.size() < best.size(); ++index) {
            const GlyphBytes glyph = glyphOfCell(shown.cells[index], caps);
            if (penOf(shown.cells[index], caps) != *shown.pen || glyph.lineDrawing) return best;
            rewrite += glyph.bytes;
        }
        consider(std::move(rewrite));
    }
    return best;
}

// The bytes that change the attributes from `from` (nullopt: not known) to
// `to`. Terminfo has no way to turn bold, blink or reverse off alone, so
// dropping one of them starts again from sgr0.
std::string penChange(const TerminalCapabilities& caps, const std::optional<Pen>& from, const Pen& to) {
    if (from && *from == to) return {};
    const bool turnsOff = !from || (from->bold && !to.bold) || (from->blink && !to.blink) ||
                          (from->reverse && !to.reverse) || (from->foreground >= 0 && to.foreground < 0) ||
                          (from->background >= 0 && to.background < 0);
    std::string out;
    Pen base = from.value_or(Pen{});
    if (turnsOff) {
        if (!caps.exitAttributes.empty()) {
            out += caps.exitAttributes;
            base = Pen{};
        } else {
            // No sgr0: the colours are set whatever they may have been.
            base.foreground = base.background = -2;
        }
    }
    if (to.foreground >= 0 && to.foreground != base.foreground) out += caps.foreground[to.foreground];
    if (to.background >= 0 && to.background != base.background) out += caps.background[to.background];
    if (to.bold && !base.bold) out += caps.bold;
    if (to.blink && !base.blink) out += caps.blink;
    if (to.reverse && !base.reverse) out += caps.reverse;
    return out;
}

// Whether the terminal's line drawing is on after its sgr0: off where sgr0 holds rmacs.
std::optional<bool> lineDrawingAfterExitAttributes(const TerminalCapabilities& caps) {
    if (caps.utf8) return false;
    if (!caps.exitLineDrawing.empty() && caps.exitAttributes.find(caps.exitLineDrawing) != std::string::npos) return false;
    return std::nullopt;
}

void exitAttributes(const TerminalCapabilities& caps, Frame& frame) {
    frame.bytes += caps.exitAttributes;
    frame.shown.pen = Pen{};
    frame.shown.lineDrawingOn = lineDrawingAfterExitAttributes(caps);
}

// Turns the terminal's line drawing on or off for the next glyph.
void useLineDrawing(const TerminalCapabilities& caps, Frame& frame, bool on) {
    if (caps.utf8 || frame.shown.lineDrawingOn == on) return;
    frame.bytes += on ? caps.enterLineDrawing : caps.exitLineDrawing;
    frame.shown.lineDrawingOn = on;
}

// Moves the cursor to `to` in the frame being built.
void moveCursorTo(const TerminalCapabilities& caps, Frame& frame, int to) {
    ShownTerminal& shown = frame.shown;
    if (shown.cursorCell == to) return;
    // Without msgr the attributes must be off while the cursor moves.
    if (!caps.moveInAttributes && !caps.exitAttributes.empty() && shown.pen != Pen{}) exitAttributes(caps, frame);
    frame.bytes += cursorMove(caps, shown, to);
    shown.cursorCell = to;
}

}  // namespace

Pen penOf(const Cell& cell, const TerminalCapabilities& caps) {
    Pen pen;
    const bool bright = cell.foreground() >= 8;
    if (caps.hasColours()) {
        pen.foreground = caps.brightAsColours() ? cell.foreground() : cell.foreground() & 7;
        pen.background = cell.background();
        pen.bold = bright && !caps.brightAsColours() && !caps.bold.empty();
    } else {
        pen.bold = bright && !caps.bold.empty();
        pen.reverse = cell.background() != 0 && !caps.reverse.empty();
    }
    pen.blink = cell.blinking() && !caps.blink.empty();
    return pen;
}

Frame renderFrame(const TerminalCapabilities& caps, const ShownTerminal& shown, const ScreenCells& wanted,
                  CursorState cursor) {
    Frame frame{{}, shown};
    ShownTerminal& now = frame.shown;
    std::string& out = frame.bytes;

    const bool everyCell = !now.cellsKnown;
    const bool cellsChange = everyCell || wanted != now.cells;
    const bool cursorChanges = cursor.visible ? now.cursorShown != true || now.cursorCell != cellIndex(cursor.row, cursor.column)
                                              : now.cursorShown != false;
    if (!cellsChange && !cursorChanges) return frame;
    // Others may have written to the terminal since the last frame (a kernel message on a
    // console) and moved its cursor: the frame's first step places it absolutely.
    now.cursorCell.reset();

    if (!cursor.visible && now.cursorShown != false) {
        out += caps.hideCursor;  // first, so it does not wander over the screen as it is drawn
        now.cursorShown = false;
    }
    if (everyCell) {
        if (caps.exitAttributes.empty()) {
            now.pen.reset();
            now.lineDrawingOn = caps.utf8 ? std::optional<bool>(false) : std::nullopt;
        } else {
            exitAttributes(caps, frame);
        }
        out += caps.clearScreen;
        now.cursorCell = caps.clearScreen.empty() ? std::nullopt : std::optional<int>(0);
    }

    // Where text wraps at once after the last column, the bottom-right cell
    // would scroll the screen: it is written with the margins off, or not at all.
    const bool cornerScrolls = caps.autoMargins && !caps.lateWrap;
    for (int index = 0; index < ScreenCellCount; ++index) {
        const Cell& cell = wanted[index];
        if (!everyCell && cell == now.cells[index]) continue;
        now.cells[index] = cell;
        const bool guardCorner = index == LastCell && cornerScrolls;
        if (guardCorner && caps.autoMarginsOff.empty()) continue;

        moveCursorTo(caps, frame, index);
        const Pen pen = penOf(cell, caps);
        const std::string change = penChange(caps, now.pen, pen);
        // An sgr0 in the change may end the line drawing too.
        if (!caps.exitAttributes.empty() && change.starts_with(caps.exitAttributes)) {
            now.lineDrawingOn = lineDrawingAfterExitAttributes(caps);
        }
        out += change;
        now.pen = pen;
        const GlyphBytes glyph = glyphOfCell(cell, caps);
        useLineDrawing(caps, frame, glyph.lineDrawing);
        if (guardCorner) out += caps.autoMarginsOff;
        out += glyph.bytes;
        if (guardCorner) out += caps.autoMarginsOn;
        // After the last column the cursor waits to wrap: its place is not one to move from.
        now.cursorCell = columnOf(index) == ScreenColumns - 1 ? std::nullopt : std::optional<int>(index + 1);
    }
    now.cellsKnown = true;
    // Between frames the terminal's own characters are in force, for whatever else it shows.
    useLineDrawing(caps, frame, false);

    if (cursor.visible) {
        moveCursorTo(caps, frame, cellIndex(cursor.row, cursor.column));
        if (now.cursorShown != true) {
            out += caps.showCursor;
            now.cursorShown = true;
        }
    }
    return frame;
}

namespace {

std::vector<std::string_view> wrappedLines(std::string_view text, int width) {
    std::vector<std::string_view> lines;
    const auto room = static_cast<std::size_t>(std::max(width, 1));
    while (!text.empty()) {
        std::size_t length = std::min(text.size(), room);
        if (length < text.size()) {
            // Break after the last blank that fits; a word longer than the line is cut.
            const std::size_t blank = text.substr(0, room + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) length = blank;
        }
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace

Frame renderNotice(const TerminalCapabilities& caps, std::string_view text, int windowColumns, int windowRows) {
    Frame frame;
    exitAttributes(caps, frame);
    if (caps.exitAttributes.empty()) frame.shown.pen.reset();
    frame.bytes += caps.clearScreen + caps.hideCursor;
    const std::vector<std::string_view> lines = wrappedLines(text, std::min(windowColumns, ScreenColumns));
    const int rows = std::min({static_cast<int>(lines.size()), windowRows, ScreenRows});
    for (int row = 0; row < rows; ++row) {
        frame.bytes += caps.moveTo[cellIndex(row + 1, 1)];
        frame.bytes += lines[static_cast<std::size_t>(row)];
    }
    frame.shown.cursorShown = false;
    return frame;
}

std::string takeOverBytes(const TerminalCapabilities& caps) {
    std::string out = caps.enterFullScreen + caps.keypadTransmit;
    if (!caps.utf8) out += caps.enableLineDrawing;
    return out;
}

std::string giveBackBytes(const TerminalCapabilities& caps) {
    std::string out = caps.exitAttributes;
    if (!caps.exitAttributes.empty() && caps.hasColours()) {
        out += caps.foreground[7] + caps.background[0];
    }
    out += caps.clearScreen + caps.exitAttributes;
    if (!caps.utf8) out += caps.exitLineDrawing;
    out += caps.showCursor + caps.keypadLocal + caps.exitFullScreen;
    return out;
}

}  // namespace leavemsg
