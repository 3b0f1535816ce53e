#include "console/Renderer.h"

#include <array>
#include <utility>

#include "console/GlyphTable.h"

namespace leavemsg {

namespace {

constexpr int LastCell = ScreenCellCount - 1;

int rowOf(int index) { return index / ScreenColumns; }
int columnOf(int index) { return index % ScreenColumns; }

// The bytes of each code page 437 glyph, as UTF-8 and as the ASCII a terminal
// without UTF-8 can show (the rest there as '?').
using GlyphBytes = std::array<std::string, 256>;

const GlyphBytes& glyphBytes(bool utf8) {
    static const GlyphBytes utf8Glyphs = [] {
        GlyphBytes table;
        for (int code = 0; code < 256; ++code) table[code] = utf8Of(glyphOf(static_cast<unsigned char>(code)));
        return table;
    }();
    static const GlyphBytes asciiGlyphs = [] {
        GlyphBytes table;
        for (int code = 0; code < 256; ++code) {
            table[code] = code == 0 ? " " : (code >= 32 && code < 127) ? std::string(1, static_cast<char>(code)) : "?";
        }
        return table;
    }();
    return utf8 ? utf8Glyphs : asciiGlyphs;
}

// Text in the colour of its background cannot be seen on the colour screen;
// a terminal without colours shows a blank there too, so masked input stays hidden.
const std::string& glyphOfCell(const Cell& cell, const TerminalCapabilities& caps) {
    const bool hidden = !caps.hasColours() && cell.foreground() == cell.background();
    return glyphBytes(caps.utf8)[hidden ? ' ' : cell.character];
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
    if (shown.cellsKnown && shown.pen) {
        std::string rewrite;
        for (int index = *from; index < to && rewrite.size() < best.size(); ++index) {
            if (penOf(shown.cells[index], caps) != *shown.pen) return best;
            rewrite += glyphOfCell(shown.cells[index], caps);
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

// Moves the cursor to `to` in the frame being built.
void moveCursorTo(const TerminalCapabilities& caps, Frame& frame, int to) {
    ShownTerminal& shown = frame.shown;
    if (shown.cursorCell == to) return;
    // Without msgr the attributes must be off while the cursor moves.
    if (!caps.moveInAttributes && !caps.exitAttributes.empty() && shown.pen != Pen{}) {
        frame.bytes += caps.exitAttributes;
        shown.pen = Pen{};
    }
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
        out += caps.exitAttributes;
        now.pen = caps.exitAttributes.empty() ? std::nullopt : std::optional<Pen>(Pen{});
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
        out += penChange(caps, now.pen, pen);
        now.pen = pen;
        if (guardCorner) out += caps.autoMarginsOff;
        out += glyphOfCell(cell, caps);
        if (guardCorner) out += caps.autoMarginsOn;
        // After the last column the cursor waits to wrap: its place is not one to move from.
        now.cursorCell = columnOf(index) == ScreenColumns - 1 ? std::nullopt : std::optional<int>(index + 1);
    }
    now.cellsKnown = true;

    if (cursor.visible) {
        moveCursorTo(caps, frame, cellIndex(cursor.row, cursor.column));
        if (now.cursorShown != true) {
            out += caps.showCursor;
            now.cursorShown = true;
        }
    }
    return frame;
}

Frame renderNotice(const TerminalCapabilities& caps, std::string_view text, int windowColumns) {
    Frame frame;
    frame.bytes = caps.exitAttributes + caps.clearScreen + caps.hideCursor + caps.moveTo[0];
    frame.bytes += text.substr(0, static_cast<std::size_t>(std::max(windowColumns, 0)));
    frame.shown.pen = caps.exitAttributes.empty() ? std::nullopt : std::optional<Pen>(Pen{});
    frame.shown.cursorShown = false;
    return frame;
}

std::string takeOverBytes(const TerminalCapabilities& caps) { return caps.enterFullScreen; }

std::string giveBackBytes(const TerminalCapabilities& caps) {
    std::string out = caps.exitAttributes + caps.showCursor;
    out += caps.exitFullScreen.empty() ? caps.moveTo[cellIndex(ScreenRows, 1)] : caps.exitFullScreen;
    return out;
}

}  // namespace leavemsg
