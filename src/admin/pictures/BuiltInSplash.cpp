// The project's own splash design: a blue double-line box with shaded bands,
// "LEAVE A MESSAGE" in block letters and the program's name.
#include <algorithm>
#include <array>
#include <string_view>

#include "admin/pictures/BuiltInSplash.h"
#include "console/BoxDrawing.h"
#include "console/PcColours.h"

namespace leavemsg::admin {

namespace {

// Code page 437 codes used by the design.
constexpr std::uint8_t LightShade = 176, MediumShade = 177, DarkShade = 178, FullBlock = 219;
// char may be signed, which would make codes above 127 negative; the cast gives the byte itself.
constexpr std::uint8_t code(char boxCharacter) { return static_cast<std::uint8_t>(boxCharacter); }
constexpr std::uint8_t DoubleHorizontal = code(box::DoubleHorizontal), DoubleVertical = code(box::DoubleVertical);
constexpr std::uint8_t DoubleTopLeft = code(box::DoubleTopLeft), DoubleTopRight = code(box::DoubleTopRight),
                       DoubleBottomLeft = code(box::DoubleBottomLeft), DoubleBottomRight = code(box::DoubleBottomRight);
constexpr std::uint8_t SingleHorizontal = code(box::SingleHorizontal);

using namespace colour;

// The box leaves row 1, row 25 and two columns at each side black, so the
// top-left cell is the blank on black that the program puts there during the
// splash pause.
constexpr int BoxTop = 2, BoxBottom = 24, BoxLeft = 3, BoxRight = 78;

// Block letters five cells wide and five rows tall; '#' is a full block.
struct BlockLetter {
    char letter;
    // Each row must be exactly BlockWidth characters long, because drawBlockWord indexes it by the
    // column within the letter.
    std::array<std::string_view, 5> rows;
};

// Must hold every character of the words given to drawBlockWord, the space included.
constexpr std::array BlockLetters = {
    BlockLetter{'L', {"#    ", "#    ", "#    ", "#    ", "#####"}},
    BlockLetter{'E', {"#####", "#    ", "#### ", "#    ", "#####"}},
    BlockLetter{'A', {" ### ", "#   #", "#####", "#   #", "#   #"}},
    BlockLetter{'V', {"#   #", "#   #", "#   #", " # # ", "  #  "}},
    BlockLetter{'M', {"#   #", "## ##", "# # #", "#   #", "#   #"}},
    BlockLetter{'S', {" ####", "#    ", " ### ", "    #", "#### "}},
    BlockLetter{'G', {" ####", "#    ", "#  ##", "#   #", " ####"}},
    BlockLetter{' ', {"     ", "     ", "     ", "     ", "     "}},
};

constexpr int BlockWidth = 5, BlockHeight = 5, BlockGap = 1;

// The shaded bands: a ramp of shades, each stretch of it in another colour.
constexpr std::array<std::uint8_t, 8> ShadeRamp = {LightShade, MediumShade, DarkShade, FullBlock,
                                                   DarkShade, MediumShade, LightShade, ' '};
// Each colour lasts one ramp of 8 cells, so the colours repeat after 48 columns.
constexpr std::array<int, 6> BandColours = {LightRed, Yellow, LightGreen, LightCyan, LightBlue, LightMagenta};

// Collects the design in a grid where a later put replaces an earlier one, so the order of drawing
// decides what is on top. Rows and columns count from 1, and callers must keep them on the screen.
class Painter {
public:
    void put(int row, int column, std::uint8_t code, int foreground, int background) {
        cells_[cellIndex(row, column)] = Cell{code, makeAttribute(foreground, background)};
    }

    void text(int row, int column, std::string_view text, int foreground, int background) {
        // Each byte fills one column, so the text must be in code page 437 bytes, not multi-byte
        // UTF-8.
        for (const char c : text) put(row, column++, static_cast<std::uint8_t>(c), foreground, background);
    }

    void centredText(int row, std::string_view text, int foreground, int background) {
        // An odd space left over goes to the right: 37 characters start at column 22 and end at
        // 58, with 21 columns free before and 22 after.
        this->text(row, (ScreenColumns - static_cast<int>(text.size())) / 2 + 1, text, foreground, background);
    }

    const ScreenCells& cells() const { return cells_; }

private:
    ScreenCells cells_{};
};

// Paints every cell inside the border as well, as a blank on blue, so it has to run before
// anything else is drawn in the box.
void drawBox(Painter& painter) {
    for (int row = BoxTop; row <= BoxBottom; ++row) {
        for (int column = BoxLeft; column <= BoxRight; ++column) {
            const bool topOrBottom = row == BoxTop || row == BoxBottom;
            const bool side = column == BoxLeft || column == BoxRight;
            std::uint8_t code = ' ';
            if (topOrBottom && side) {
                code = row == BoxTop ? (column == BoxLeft ? DoubleTopLeft : DoubleTopRight)
                                     : (column == BoxLeft ? DoubleBottomLeft : DoubleBottomRight);
            } else if (topOrBottom) {
                code = DoubleHorizontal;
            } else if (side) {
                code = DoubleVertical;
            }
            painter.put(row, column, code, BrightWhite, Blue);
        }
    }
}

void drawShadedBand(Painter& painter, int row) {
    for (int column = BoxLeft + 1; column < BoxRight; ++column) {
        // The band fills columns 4 to 77 and spares the box's sides. Column 77 is step 73: stretch
        // 9, which is colour 3 (LightCyan), and ramp place 1 (MediumShade).
        const int step = column - (BoxLeft + 1);
        const int stretch = step / static_cast<int>(ShadeRamp.size());
        painter.put(row, column, ShadeRamp[step % ShadeRamp.size()], BandColours[stretch % BandColours.size()], Blue);
    }
}

// The letter must be in the table, since the search result is used without a test for "not found".
const BlockLetter& blockLetterOf(char letter) {
    return *std::find_if(BlockLetters.begin(), BlockLetters.end(),
                         [letter](const BlockLetter& block) { return block.letter == letter; });
}

// A word in block letters, centred, with a dark shadow one cell down and right.
void drawBlockWord(Painter& painter, int top, std::string_view word, int foreground) {
    // The gap after the last letter is not counted. Seven characters give 7 * 6 - 1 = 41 columns,
    // starting at 20 and ending at 60.
    const int width = static_cast<int>(word.size()) * (BlockWidth + BlockGap) - BlockGap;
    const int left = (ScreenColumns - width) / 2 + 1;
    // Tells whether a screen cell belongs to a letter's stroke. Any cell outside the word gives
    // false, which lets the shadow test below ask about the row above and the column before the
    // word.
    auto isBlock = [&](int row, int column) {
        const int offset = column - left;
        if (row < top || row >= top + BlockHeight || offset < 0 || offset >= width) return false;
        // Every sixth column is the gap between letters, and the letter's rows have no character
        // for it.
        if (offset % (BlockWidth + BlockGap) == BlockWidth) return false;
        // In "MESSAGE", offset 13 is letter 13 / 6 = 2, the first S, and its column 13 % 6 = 1.
        const auto& block = blockLetterOf(word[static_cast<std::size_t>(offset / (BlockWidth + BlockGap))]);
        return block.rows[static_cast<std::size_t>(row - top)][static_cast<std::size_t>(offset % (BlockWidth + BlockGap))] == '#';
    };
    // Both loops run one cell past the word to leave room for the shadow.
    for (int row = top; row <= top + BlockHeight; ++row) {
        for (int column = left; column <= left + width; ++column) {
            // The letter is tested before the shadow, so a shadow never covers a stroke. Cells
            // that are neither keep the background already there.
            if (isBlock(row, column)) {
                painter.put(row, column, FullBlock, foreground, Blue);
            } else if (isBlock(row - 1, column - 1)) {
                painter.put(row, column, MediumShade, Black, Blue);
            }
        }
    }
}

}  // namespace

ScreenCells builtInSplash() {
    Painter painter;
    drawBox(painter);
    drawShadedBand(painter, BoxTop + 1);
    drawShadedBand(painter, BoxBottom - 1);
    // Five rows and a shadow take rows 5 to 10, so the next word can start at 11 without touching
    // it.
    drawBlockWord(painter, 5, "LEAVE A", Yellow);
    drawBlockWord(painter, 11, "MESSAGE", LightCyan);

    constexpr std::string_view Name = " leavemsg ";
    constexpr int RuleLength = 16;
    // Ten characters start at column 36 and end at 45. The rules run outwards from there, over
    // columns 20 to 35 and 46 to 61, in line with the block words and their shadow.
    const int nameColumn = (ScreenColumns - static_cast<int>(Name.size())) / 2 + 1;
    for (int k = 1; k <= RuleLength; ++k) {
        painter.put(18, nameColumn - k, SingleHorizontal, Cyan, Blue);
        painter.put(18, nameColumn + static_cast<int>(Name.size()) - 1 + k, SingleHorizontal, Cyan, Blue);
    }
    painter.text(18, nameColumn, Name, BrightWhite, Blue);
    painter.centredText(20, "a message-taking screen for your desk", White, Blue);
    return painter.cells();
}

}  // namespace leavemsg::admin
