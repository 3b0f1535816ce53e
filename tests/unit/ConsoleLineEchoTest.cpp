// readLine's echo: none at all, and the cells put back after Enter when the
// caller wants no trace of the typing left, also where the line wrapped or
// scrolled the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "support/ScriptedTerminal.h"

using namespace leavemsg;

namespace {

class ReadLineEcho : public ::testing::Test {
protected:
    ScriptedTerminal terminal;
    Console console{terminal};

    // Every cell holds a character and colours of its own, so a cell put back
    // in the wrong place shows.
    void fillWithPattern() {
        for (int row = 1; row <= ScreenRows; ++row) {
            console.moveCursor(row, 1);
            console.setColors(row % 16, row % 8);
            for (int column = 1; column <= ScreenColumns; ++column) {
                console.writeText(std::string(1, static_cast<char>('!' + (row * 7 + column) % 90)));
            }
        }
    }
};

TEST_F(ReadLineEcho, NoEchoTakesTheKeysButChangesNoCell) {
    fillWithPattern();
    console.setColors(15, 4);
    console.moveCursor(19, 49);
    console.writeText("Prompt:");
    const ScreenCells before = console.cells();

    terminal.type("typed here");
    terminal.pushKeys({"\b", keys::extended(keys::ScanHome), "X", "\r"});
    console.moveCursor(19, 49);
    std::string line;
    console.readLine("Prompt:", LineEcho::None, line);

    EXPECT_EQ(line, "Xtyped her");
    EXPECT_EQ(console.cells(), before);
    EXPECT_EQ(terminal.lastShown(), before);  // nothing typed reached the terminal either
    EXPECT_EQ(console.cursorRow(), 20);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ReadLineEcho, NoEchoWaitsWithTheCursorAfterThePromptAndStillBeepsPastTheLimit) {
    console.moveCursor(10, 5);
    terminal.type(std::string(Console::LineLimit + 1, 'k'));
    std::string line;
    EXPECT_THROW(console.readLine("Go:", LineEcho::None, line), ScriptExhausted);
    EXPECT_EQ(line.size(), static_cast<std::size_t>(Console::LineLimit));
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_EQ(console.cursorRow(), 10);
    EXPECT_EQ(console.cursorColumn(), 8);
    EXPECT_TRUE(console.cursorVisible());
}

TEST_F(ReadLineEcho, RemovedEchoPutsBackEveryCellItWroteOver) {
    struct Case {
        const char* name;
        LineEcho echo;
        int row;
        int column;
        std::vector<Key> keys;  // Enter follows
        std::string result;
    };
    const Key left = keys::extended(keys::ScanLeft);
    const std::vector<Case> cases = {
        {"plain on one row", LineEcho::Plain, 5, 10, {"a", "b", "c"}, "abc"},
        {"masked across the row end", LineEcho::Masked, 19, 70, std::vector<Key>(40, "p"), std::string(40, 'p')},
        {"edited back to shorter", LineEcho::Masked, 17, 58, {"a", "b", "c", "d", "\b", "\b", left, "\b"}, "b"},
        {"emptied again", LineEcho::Plain, 3, 79, {"a", "b", "c", "\b", "\b", "\b"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillWithPattern();
        console.setColors(4, 4);
        console.moveCursor(c.row, c.column);
        const ScreenCells before = console.cells();
        for (const Key& key : c.keys) terminal.pushKey(key);
        terminal.pushKey("\r");
        std::string line;
        console.readLine("", c.echo, line, EchoAfterLine::Removed);
        EXPECT_EQ(line, c.result);
        EXPECT_EQ(console.cells(), before);
    }
}

TEST_F(ReadLineEcho, RemovedEchoKeepsThePromptAndWhatTheLineScrolledUp) {
    fillWithPattern();
    console.setColors(4, 4);
    console.moveCursor(25, 70);
    console.writeText("Key:");
    const ScreenCells before = console.cells();

    // Ten characters from column 74 of row 25 run past the screen's end: the
    // screen scrolls up one row, and the line goes on in the new bottom row.
    terminal.type("0123456789");
    terminal.pushKey("\r");
    std::string line;
    console.moveCursor(25, 70);
    console.readLine("Key:", LineEcho::Plain, line, EchoAfterLine::Removed);
    ASSERT_EQ(line, "0123456789");

    // What was on the screen, one row higher, with the blank row the scroll
    // brought in, and the cursor at the start of the row after the line: the
    // line end from row 25 scrolls once more.
    ScreenCells expected{};
    for (int i = 0; i < ScreenCellCount - ScreenColumns; ++i) expected[i] = before[i + ScreenColumns];
    for (int i = ScreenCellCount - ScreenColumns; i < ScreenCellCount; ++i) expected[i] = Cell{' ', 0x44};
    for (int i = 0; i < ScreenCellCount - ScreenColumns; ++i) expected[i] = expected[i + ScreenColumns];
    for (int i = ScreenCellCount - ScreenColumns; i < ScreenCellCount; ++i) expected[i] = Cell{' ', 0x44};
    EXPECT_EQ(console.cells(), expected);
    EXPECT_EQ(console.cursorRow(), 25);
    EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ReadLineEcho, KeptEchoStaysAsBefore) {
    console.moveCursor(19, 70);
    console.setColors(4, 4);
    terminal.type(std::string(12, 'q'));
    terminal.pushKey("\r");
    std::string line;
    console.readLine("", LineEcho::Masked, line);
    for (int column = 70; column <= 80; ++column) EXPECT_EQ(console.cell(19, column), (Cell{'*', 0x44}));
    EXPECT_EQ(console.cell(20, 1), (Cell{'*', 0x44}));
    EXPECT_EQ(console.cell(20, 2), (Cell{' ', 0x07}));
}

}  // namespace
