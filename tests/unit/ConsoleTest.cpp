// The console's operations on its cell array, with keys from a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/ScreenImage.h"
#include "support/ImageBytes.h"
#include "support/ScriptedTerminal.h"
#include "support/TestKeys.h"
#include "support/TestText.h"

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    ScriptedTerminal terminal;
    Console console{terminal};

    std::string text(int row, int first, int last) const {
        std::string out;
        for (int c = first; c <= last; ++c) out += static_cast<char>(console.cell(row, c).character);
        return out;
    }
};

TEST_F(ConsoleTest, StartsWhiteOnBlackWithBlankCells) {
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    EXPECT_EQ(console.cell(25, 80), (Cell{' ', 0x07}));
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, WriteTextUsesCurrentColoursAndMovesTheCursor) {
    console.setColors(14, 4);
    console.moveCursor(3, 5);
    console.writeText("ab");
    EXPECT_EQ(console.cell(3, 5), (Cell{'a', 0x4E}));
    EXPECT_EQ(console.cell(3, 6), (Cell{'b', 0x4E}));
    EXPECT_EQ(console.cursorRow(), 3);
    EXPECT_EQ(console.cursorColumn(), 7);
    // The short form keeps the background; 16-31 blink.
    console.setColors(30);
    console.writeText(std::string(1, '\0'));
    EXPECT_EQ(console.cell(3, 7), (Cell{0, 0xCE}));
}

TEST_F(ConsoleTest, WriteLineGoesToColumnOneOfTheNextRow) {
    console.moveCursor(4, 10);
    console.writeLine("x");
    EXPECT_EQ(console.cursorRow(), 5);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, TextReachingColumn80GoesOnAtTheNextRow) {
    console.moveCursor(2, 79);
    console.writeText("abc");
    EXPECT_EQ(text(2, 79, 80), "ab");
    EXPECT_EQ(console.cell(3, 1).character, 'c');
    // Exactly reaching column 80 and then a line end gives one new row, not two.
    console.moveCursor(5, 79);
    console.writeLine("yz");
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, LineEndOnRow25ScrollsTheScreenUp) {
    console.moveCursor(1, 1);
    console.writeText("top");
    console.moveCursor(2, 1);
    console.writeText("second");
    console.setColors(15, 4);
    console.moveCursor(25, 1);
    console.writeLine("bottom");
    EXPECT_EQ(text(1, 1, 6), "second");
    EXPECT_EQ(text(24, 1, 6), "bottom");
    EXPECT_EQ(console.cell(25, 1), (Cell{' ', 0x4F}));  // the new row is blank in the current colours
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, WriteNumberForms) {
    struct Case {
        int value;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {0, " 0 "}, {7, " 7 "}, {42, " 42 "}, {100000, " 100000 "}, {-3, "-3 "}, {2147483647, " 2147483647 "}, {-2147483647 - 1, "-2147483648 "},
    };
    for (const Case& c : cases) {
        console.moveCursor(10, 1);
        console.writeText(std::string(16, '.'));
        console.moveCursor(10, 1);
        console.writeNumber(c.value);
        EXPECT_EQ(text(10, 1, static_cast<int>(c.shown.size())), c.shown) << c.value;
        EXPECT_EQ(console.cell(10, static_cast<int>(c.shown.size()) + 1).character, '.') << c.value;
        EXPECT_EQ(console.cursorRow(), 11);
        EXPECT_EQ(console.cursorColumn(), 1);
    }
}

TEST_F(ConsoleTest, ClearScreenFillsWithCurrentColoursAndHomesTheCursor) {
    console.setColors(15, 4);
    console.moveCursor(9, 9);
    console.clearScreen();
    for (const Cell& cell : console.cells()) ASSERT_EQ(cell, (Cell{' ', 0x4F}));
    EXPECT_EQ(console.cursorRow(), 1);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, PollKeyReturnsTheEmptyTextWhenNoKeyWaits) {
    terminal.pushIdlePolls(1);
    terminal.pushKey("a");
    EXPECT_EQ(console.pollKey(), "");
    EXPECT_EQ(console.pollKey(), "a");
}

TEST_F(ConsoleTest, ReadLineEnterAloneReturnsTheEmptyText) {
    terminal.pushKey("\r");
    console.moveCursor(12, 20);
    EXPECT_EQ(console.readLine("Prompt "), "");
    EXPECT_EQ(text(12, 20, 26), "Prompt ");
    EXPECT_EQ(console.cursorRow(), 13);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, ReadLineEditingKeys) {
    struct Case {
        std::vector<Key> keys;
        std::string result;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, "abc"},
        {{"a", "b", "c", Backspace}, "ab"},
        {{"a", "c", Left, "b"}, "abc"},
        {{"b", "c", Home, "a", End, "d"}, "abcd"},
        {{"a", "x", "b", Left, Left, Delete}, "ab"},
        {{"a", Left, Left, Backspace, Right, Right, "b"}, "ab"},
        {{"a", Escape, Tab, "\x03", F1, Up, "b"}, "ab"},
        {{"\x82"}, "\x82"},  // a code page 437 letter (e acute)
    };
    for (const Case& c : cases) {
        for (const Key& key : c.keys) terminal.pushKey(key);
        terminal.pushKey("\r");
        console.moveCursor(5, 1);
        console.writeText(std::string(10, '.'));
        console.moveCursor(5, 1);
        EXPECT_EQ(console.readLine(""), c.result);
        // The text stays on screen and nothing of a removed character is left.
        EXPECT_EQ(text(5, 1, static_cast<int>(c.result.size())), c.result);
    }
}

TEST_F(ConsoleTest, ReadLineShowsDeletionsAndKeepsTheRestOfTheRow) {
    console.moveCursor(5, 1);
    console.writeText("..........");
    terminal.pushKeys({"a", "b", "c", "\b", "\b", "\r"});
    console.moveCursor(5, 1);
    console.readLine("");
    EXPECT_EQ(text(5, 1, 10), "a  .......");
}

TEST_F(ConsoleTest, ReadLineTakes255CharactersAndBeepsAtThe256th) {
    terminal.type(std::string(256, 'x'));
    terminal.pushKey("\r");
    console.moveCursor(1, 1);
    EXPECT_EQ(console.readLine("").size(), 255u);
    EXPECT_EQ(terminal.beeps(), 1);
}

TEST_F(ConsoleTest, ReadLineWrapsAtColumn80AndScrollsFromRow25) {
    console.moveCursor(24, 75);
    terminal.type(std::string(10, 'w'));
    terminal.pushKey("\r");
    console.moveCursor(24, 71);
    EXPECT_EQ(console.readLine(""), std::string(10, 'w'));
    EXPECT_EQ(text(24, 71, 80), std::string(10, 'w'));
    // The line end from row 25 scrolled the screen.
    console.moveCursor(25, 75);
    terminal.type("0123456789");
    terminal.pushKey("\r");
    console.readLine("");
    EXPECT_EQ(text(23, 75, 80), "012345");
    EXPECT_EQ(text(24, 1, 4), "6789");
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, ReadLineShowsTheCursorWhileItWaitsAndRestoresTheSetting) {
    console.setCursorVisible(false);
    console.moveCursor(12, 20);
    terminal.pushKeys({"a", "b", Left, Home, End, Backspace, Enter});
    EXPECT_EQ(console.readLine("> "), "a");
    // One wait per key, each showing the cursor at the caret, just after the prompt at first.
    const std::vector<CursorState> expected = {
        {12, 22, true}, {12, 23, true}, {12, 24, true}, {12, 23, true}, {12, 22, true}, {12, 24, true}, {12, 23, true},
    };
    EXPECT_EQ(terminal.cursorsAtKeyReads(), expected);
    // Afterwards the cursor is hidden again, as it was before the line was read.
    EXPECT_FALSE(console.cursorVisible());
    terminal.pushIdlePolls(1);
    console.pollKey();
    EXPECT_FALSE(terminal.lastCursor().visible);
}

TEST_F(ConsoleTest, ReadLineKeepsTheCursorOnTheScreenAtTheBottomRightCorner) {
    // The prompt fills the last row up to column 79: the caret and every typed
    // character that would pass the corner scroll the screen up instead.
    console.moveCursor(25, 70);
    terminal.type("xyz");
    terminal.pushKey(Enter);
    EXPECT_EQ(console.readLine("123456789"), "xyz");
    const std::vector<CursorState> expected = {{25, 79, true}, {25, 80, true}, {25, 1, true}, {25, 2, true}};
    EXPECT_EQ(terminal.cursorsAtKeyReads(), expected);
    // The line end after Enter scrolled once more.
    EXPECT_EQ(text(23, 70, 80), "123456789xy");
    EXPECT_EQ(text(24, 1, 1), "z");
}

TEST_F(ConsoleTest, MaskedReadLineNeverPutsTheTextOnTheScreen) {
    console.setColors(4, 4);
    console.moveCursor(19, 70);
    terminal.type("s3cret");
    terminal.pushKey("\r");
    std::string line;
    console.readLine("", LineEcho::Masked, line);
    EXPECT_EQ(line, "s3cret");
    EXPECT_EQ(text(19, 70, 75), "******");
    EXPECT_EQ(console.cell(19, 70).attribute, 0x44);
    // The cursor walks over the masks as over typed text.
    EXPECT_EQ(terminal.cursorsAtKeyReads().back(), (CursorState{19, 76, true}));
}

// Image files: the header's offset and length decide where the bytes land.
std::string image(int offset, int length, std::initializer_list<int> data, int mark = ScreenImageMark,
                  int segment = ColourTextSegment) {
    return imageFile(offset, length, bytesOf(data), mark, segment);
}

TEST(ScreenImage, PlacesBytesByOffsetAndLength) {
    struct Case {
        const char* name;
        std::string file;
        bool complete;
        std::vector<std::pair<int, Cell>> expected;  // cell index and its content afterwards
    };
    const Cell blank{' ', 0x07};
    const std::vector<Case> cases = {
        {"two cells at the start", image(0, 4, {'A', 0x1E, 'B', 0x4F}), true, {{0, {'A', 0x1E}}, {1, {'B', 0x4F}}, {2, blank}}},
        {"length 0 places nothing", image(0, 0, {}), true, {{0, blank}}},
        {"an offset of 160 starts row 2", image(160, 2, {'C', 0x70}), true, {{80, {'C', 0x70}}, {0, blank}}},
        {"an odd offset starts at an attribute", image(1, 2, {0x2F, 'D'}), true, {{0, {' ', 0x2F}}, {1, {'D', 0x07}}}},
        {"any mark byte loads", image(0, 2, {'E', 0x07}, 0x00), true, {{0, {'E', 0x07}}}},
        {"another segment loads the same way", image(0, 2, {'F', 0x07}, 0xFD, 0xB000), true, {{0, {'F', 0x07}}}},
        {"bytes past the 4000th screen byte are dropped", image(3998, 4, {'G', 0x0E, 'H', 0x0E}), true, {{1999, {'G', 0x0E}}}},
        {"a short file keeps what it placed", image(0, 6, {'I', 0x07, 'J'}), false, {{0, {'I', 0x07}}, {1, {'J', 0x07}}}},
        {"a file shorter than its header", bytesOf({0xFD, 0x00, 0xB8}), false, {{0, blank}}},
    };
    for (const Case& c : cases) {
        ScreenCells cells;
        cells.fill(blank);
        const std::string reason = placeScreenImage(cells, asBytes(c.file));
        EXPECT_EQ(reason.empty(), c.complete) << c.name << ": " << reason;
        for (const auto& [index, cell] : c.expected) EXPECT_EQ(cells[index], cell) << c.name << " cell " << index;
    }
}

TEST(ScreenImage, WholeScreenBytesRoundTrip) {
    ScreenCells cells;
    for (int k = 0; k < ScreenCellCount; ++k) cells[k] = Cell{static_cast<std::uint8_t>(k % 256), static_cast<std::uint8_t>(k % 128)};
    const std::string bytes = screenImageBytes(cells);
    ASSERT_EQ(bytes.size(), 4007u);
    EXPECT_EQ(bytes.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
    ScreenCells loaded{};
    EXPECT_EQ(placeScreenImage(loaded, asBytes(bytes)), "");
    EXPECT_EQ(loaded, cells);
}

}  // namespace
