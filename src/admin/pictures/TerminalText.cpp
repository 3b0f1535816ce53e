/*
 * Renders a screen row by row as UTF-8 glyphs, with a colour sequence only where the attribute
 * changes.
 */
#include "admin/pictures/TerminalText.h"

#include <cstdint>

#include "console/GlyphTable.h"
#include "console/PcColours.h"

namespace leavemsg::admin {

namespace {

// Starts with 0 so that a blink set earlier does not linger. Bright foregrounds use 90 to 97:
// yellow on blue, 0x1E, becomes ESC[0;93;44m.
std::string graphicRenditionOf(std::uint8_t attribute) {
    const Cell cell{' ', attribute};
    const int foreground = cell.foreground();
    const int ansiForeground = (foreground >= 8 ? 90 : 30) + AnsiColourOfPc[foreground & 0x07];
    std::string sequence = "\x1b[0;";
    if (cell.blinking()) sequence += "5;";
    sequence += std::to_string(ansiForeground) + ";" + std::to_string(40 + AnsiColourOfPc[cell.background()]) + "m";
    return sequence;
}

}  // namespace

// One line per row, each row ending with the colours reset so nothing bleeds past it.
std::string terminalTextOf(const ScreenCells& cells) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row) {
        // No attribute equals -1, so each row sets its colours anew, as it must after the reset
        // that ended the row before.
        int shownAttribute = -1;
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = cells[cellIndex(row, column)];
            if (cell.attribute != shownAttribute) {
                out += graphicRenditionOf(cell.attribute);
                shownAttribute = cell.attribute;
            }
            out += utf8GlyphOf(cell.character);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace leavemsg::admin
