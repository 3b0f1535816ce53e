// The owner's tool's own splash design: what a desk shows when the owner makes
// USR.SCR without a picture of their own.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "admin/pictures/BuiltInSplash.h"
#include "console/GlyphTable.h"
#include "console/ScreenImage.h"
#include "support/TestText.h"

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

class BuiltInSplash : public ::testing::Test {
protected:
    const ScreenCells cells = admin::builtInSplash();

    const Cell& cell(int row, int column) const { return cells[cellIndex(row, column)]; }
    // The row's glyphs as the terminal shows them.
    std::string row(int r) const {
        std::string text;
        for (int column = 1; column <= ScreenColumns; ++column) text += utf8Of(glyphOf(cell(r, column).character));
        return text;
    }
};

constexpr std::uint8_t BlankOnBlack = 0x07;
constexpr std::uint8_t BrightWhiteOnBlue = 0x1F;
constexpr std::uint8_t WhiteOnBlue = 0x17;

TEST_F(BuiltInSplash, TheFrameStandsInsideABlackBorderAndTheTopLeftCellIsTheBlankTheDeskShows) {
    // The desk blanks the first cell in white on black while the splash shows,
    // so the design leaves it, row 1, row 25 and two columns each side so.
    for (int r = 1; r <= ScreenRows; ++r) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const bool border = r == 1 || r == 25 || column <= 2 || column >= 79;
            if (border) {
                ASSERT_EQ(cell(r, column), (Cell{' ', BlankOnBlack})) << "row " << r << " column " << column;
            }
        }
    }
    EXPECT_EQ(row(2), blanks(2) + "╔" + repeated("═", 74) + "╗" + blanks(2));
    EXPECT_EQ(row(24), blanks(2) + "╚" + repeated("═", 74) + "╝" + blanks(2));
    for (int r = 4; r <= 22; ++r) {
        EXPECT_EQ(row(r).substr(0, 5), "  ║") << "row " << r;
        EXPECT_EQ(cell(r, 3).attribute, BrightWhiteOnBlue) << "row " << r;
        EXPECT_EQ(cell(r, 78), (Cell{0xBA, BrightWhiteOnBlue})) << "row " << r;
    }
}

TEST_F(BuiltInSplash, TheNameAndTheLineBelowItAreCentred) {
    EXPECT_EQ(row(18), "  ║" + blanks(16) + repeated("─", 16) + " leavemsg " + repeated("─", 16) + blanks(16) + "║  ");
    EXPECT_EQ(row(20), "  ║" + blanks(18) + "a message-taking screen for your desk" + blanks(19) + "║  ");
    for (int column = 22; column <= 58; ++column) EXPECT_EQ(cell(20, column).attribute, WhiteOnBlue);
    for (int column = 36; column <= 45; ++column) EXPECT_EQ(cell(18, column).attribute, BrightWhiteOnBlue);
}

TEST_F(BuiltInSplash, EveryCellInsideTheFrameIsOnBlueAndNothingBlinks) {
    for (int r = 3; r <= 23; ++r) {
        for (int column = 4; column <= 77; ++column) {
            ASSERT_EQ(cell(r, column).background(), 1) << "row " << r << " column " << column;
        }
    }
    for (const Cell& c : cells) ASSERT_FALSE(c.blinking());
}

TEST_F(BuiltInSplash, TheWordsAreBlockLettersOfFullBlocksWithAShadow) {
    // Rows 5-9 hold "LEAVE A", rows 11-15 "MESSAGE": only full blocks, shadow
    // shades and blanks there, and the letters' blocks in the two word colours.
    std::set<std::uint8_t> letterColours;
    for (int r = 5; r <= 16; ++r) {
        for (int column = 4; column <= 77; ++column) {
            const Cell& c = cell(r, column);
            ASSERT_TRUE(c.character == 219 || c.character == 177 || c.character == ' ')
                << "row " << r << " column " << column << " holds code " << int(c.character);
            if (c.character == 219) letterColours.insert(static_cast<std::uint8_t>(c.foreground()));
        }
    }
    EXPECT_EQ(letterColours, (std::set<std::uint8_t>{11, 14}));  // light cyan and yellow
    // The L of LEAVE: a bar down from row 5 at the word's first column (20) and its foot on row 9.
    for (int r = 5; r <= 9; ++r) EXPECT_EQ(cell(r, 20), (Cell{219, 0x1E})) << "row " << r;
    for (int column = 20; column <= 24; ++column) EXPECT_EQ(cell(9, column).character, 219) << "column " << column;
    EXPECT_EQ(cell(6, 21), (Cell{177, 0x10}));  // the bar's shadow: a medium shade, black on blue
}

TEST_F(BuiltInSplash, ItsImageFileLoadsBackAsTheSameScreen) {
    const std::string file = screenImageBytes(cells);
    EXPECT_EQ(file.size(), 7u + 4000u);
    ScreenCells loaded{};
    EXPECT_EQ(placeScreenImage(loaded, asBytes(file)), "");
    EXPECT_EQ(loaded, cells);
}

}  // namespace
