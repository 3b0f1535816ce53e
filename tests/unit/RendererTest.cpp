// The renderer's bytes, replayed into a model terminal, must leave on the
// screen exactly the cells wanted, in the colours each terminal type can show,
// whatever was shown before; and an idle clock costs a cursor place and its digits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/GlyphTable.h"
#include "console/Renderer.h"
#include "console/TerminalCapabilities.h"
#include "support/TerminalModel.h"

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

// How a terminal type shows the PC's colours.
enum class Colours {
    Sixteen,         // bright foregrounds are colours 8-15
    EightWithBold,   // bright foregrounds are colours 0-7 in bold (the Linux console)
    None,            // bright in bold, backgrounds other than black in reverse video
};

struct TerminalKind {
    const char* name;
    Colours colours;
};

const TerminalKind Kinds[] = {
    {"linux", Colours::EightWithBold}, {"xterm-256color", Colours::Sixteen}, {"screen", Colours::EightWithBold},
    {"tmux-256color", Colours::Sixteen}, {"vt220", Colours::None},
};

// The ANSI colour number of each PC colour: black, blue, green, cyan, red,
// magenta, brown, white are ANSI black, blue (4), green (2), cyan (6), red (1),
// magenta (5), yellow (3), white.
constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

const TerminalCapabilities& capabilitiesOf(const std::string& name) {
    static std::map<std::string, TerminalCapabilities> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        auto caps = loadTerminalCapabilities(name.c_str(), output, true);
        ::close(output);
        if (!caps) throw std::runtime_error("no terminfo entry for " + name);
        found = loaded.emplace(name, std::move(*caps)).first;
    }
    return found->second;
}

// What a cell must look like on the screen, from the table of colours above.
struct Look {
    Colours colours;
    bool bold = true;
    bool blink = true;
    bool reverse = true;
};

ModelCell expectedCell(const Cell& cell, const Look& look) {
    ModelCell expected;
    expected.glyph = utf8Of(glyphOf(cell.character));
    const int foreground = cell.foreground();
    const int background = cell.background();
    switch (look.colours) {
        case Colours::Sixteen:
            expected.foreground = AnsiOfPc[foreground & 7] + (foreground >= 8 ? 8 : 0);
            expected.background = AnsiOfPc[background];
            break;
        case Colours::EightWithBold:
            expected.foreground = AnsiOfPc[foreground & 7];
            expected.background = AnsiOfPc[background];
            expected.bold = foreground >= 8 && look.bold;
            break;
        case Colours::None:
            expected.bold = foreground >= 8 && look.bold;
            expected.reverse = background != 0 && look.reverse;
            if (foreground == background) expected.glyph = " ";  // hidden text stays hidden
            break;
    }
    expected.blink = cell.blinking() && look.blink;
    return expected;
}

// A terminal of one type: frames are rendered and replayed into its model.
class ModelScreen {
public:
    ModelScreen(TerminalCapabilities caps, Look look, bool lateWrap = true)
        : caps_(std::move(caps)), look_(look), model_(ScreenRows, ScreenColumns, lateWrap) {}

    std::string show(const ScreenCells& cells, CursorState cursor) {
        Frame frame = renderFrame(caps_, shown_, cells, cursor);
        model_.feed(frame.bytes);
        shown_ = frame.shown;
        wanted_ = cells;
        cursor_ = cursor;
        return frame.bytes;
    }

    // As after a resize: the next frame may not rely on anything shown.
    void forget() { shown_.cellsKnown = false; }

    // Bytes that another writer sends to the same terminal.
    void foreignText(std::string_view bytes) { model_.feed(bytes); }

    // Every cell as wanted, the cursor where wanted, and no stray bytes.
    ::testing::AssertionResult matches(bool checkCorner = true) const {
        if (!model_.errors().empty()) return ::testing::AssertionFailure() << "unexpected bytes: " << model_.errors()[0];
        if (model_.scrolls() != 0) return ::testing::AssertionFailure() << "the screen scrolled";
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                if (!checkCorner && row == ScreenRows && column == ScreenColumns) continue;
                const Cell& cell = wanted_[cellIndex(row, column)];
                const ModelCell& actual = model_.cell(row, column);
                const ModelCell expected = expectedCell(cell, look_);
                if (actual != expected) {
                    return ::testing::AssertionFailure()
                           << "row " << row << " column " << column << ": shows '" << actual.glyph << "' fg "
                           << actual.foreground << " bg " << actual.background << " bold " << actual.bold
                           << " blink " << actual.blink << " reverse " << actual.reverse << ", wanted '"
                           << expected.glyph << "' fg " << expected.foreground << " bg " << expected.background
                           << " bold " << expected.bold << " blink " << expected.blink << " reverse "
                           << expected.reverse;
                }
            }
        }
        if (model_.cursorVisible() != cursor_.visible) {
            return ::testing::AssertionFailure() << "cursor visible: " << model_.cursorVisible();
        }
        if (cursor_.visible && (model_.cursorRow() != cursor_.row || model_.cursorColumn() != cursor_.column)) {
            return ::testing::AssertionFailure() << "cursor at " << model_.cursorRow() << "," << model_.cursorColumn()
                                                 << ", wanted " << cursor_.row << "," << cursor_.column;
        }
        return ::testing::AssertionSuccess();
    }

    const TerminalModel& model() const { return model_; }
    const TerminalCapabilities& caps() const { return caps_; }

private:
    TerminalCapabilities caps_;
    Look look_;
    TerminalModel model_;
    ShownTerminal shown_;
    ScreenCells wanted_{};
    CursorState cursor_{};
};

ModelScreen screenOf(const TerminalKind& kind) { return ModelScreen(capabilitiesOf(kind.name), Look{kind.colours}); }

void write(ScreenCells& cells, int row, int column, std::string_view text, std::uint8_t attribute) {
    for (char c : text) cells[cellIndex(row, column++)] = Cell{static_cast<std::uint8_t>(c), attribute};
}

void fill(ScreenCells& cells, std::uint8_t attribute) { cells.fill(Cell{' ', attribute}); }

std::string padded(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }

// The glyphs of `length` cells of a row from `column` on.
std::string textAt(const TerminalModel& model, int row, int column, int length) {
    std::string text;
    for (int k = 0; k < length; ++k) text += model.cell(row, column + k).glyph;
    return text;
}

// Something like the main screen: red all over, a frame in bright white on
// black, the clock in yellow on black, a blinking line.
ScreenCells mainScreenLike() {
    ScreenCells cells;
    fill(cells, makeAttribute(15, 4));
    for (int row = 3; row <= 16; ++row) write(cells, row, 5, std::string(71, '\xCD'), makeAttribute(15, 0));
    write(cells, 4, 66, "09:07:05", makeAttribute(14, 0));
    write(cells, 12, 20, "Press ENTER", makeAttribute(30, 0));
    write(cells, 17, 5, " Name: Ann", makeAttribute(15, 4));
    return cells;
}

TEST(RendererTest, LoadsEachTerminalTypeAsItsEntrySays) {
    struct Case {
        const char* name;
        bool colours;
        bool brightAsColours;
        bool alternateScreen;
        bool keypadTransmit;  // smkx: keypad Enter comes as its own ESC O M, not as LF
    };
    const Case cases[] = {
        {"linux", true, false, false, false},        {"xterm-256color", true, true, true, true},
        {"screen", true, false, true, true},         {"tmux-256color", true, true, true, true},
        {"vt220", false, false, false, false},
    };
    for (const Case& c : cases) {
        const TerminalCapabilities& caps = capabilitiesOf(c.name);
        EXPECT_EQ(caps.hasColours(), c.colours) << c.name;
        EXPECT_EQ(caps.brightAsColours(), c.brightAsColours) << c.name;
        EXPECT_EQ(!caps.exitFullScreen.empty(), c.alternateScreen) << c.name;
        EXPECT_FALSE(caps.bold.empty()) << c.name;
        EXPECT_FALSE(caps.blink.empty()) << c.name;
        EXPECT_EQ(caps.moveTo.size(), static_cast<std::size_t>(ScreenCellCount)) << c.name;
        EXPECT_EQ(!caps.keypadTransmit.empty(), c.keypadTransmit) << c.name;
        EXPECT_EQ(!caps.keypadLocal.empty(), c.keypadTransmit) << c.name;
        EXPECT_EQ(caps.lineDrawing['q'], "q") << c.name;  // every one of them draws lines
    }
    EXPECT_EQ(capabilitiesOf("xterm-256color").keypadTransmit, "\x1b[?1h\x1b=");
    EXPECT_EQ(capabilitiesOf("linux").lineDrawing['0'], "0");  // the console's block
    EXPECT_EQ(capabilitiesOf("vt220").lineDrawing['0'], "");
    EXPECT_EQ(capabilitiesOf("linux").moveTo[cellIndex(25, 80)], "\x1b[25;80H");
}

TEST(RendererTest, TerminalsWithoutAnEntryOrACursorAreRefused) {
    const int output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_FALSE(loadTerminalCapabilities("no-such-terminal-type", output, true));
    EXPECT_FALSE(loadTerminalCapabilities("dumb", output, true));  // cannot place the cursor
    ::close(output);
}

TEST(RendererTest, FramesLeaveTheWantedCellsOnEveryTerminalType) {
    // Each step changes the screen as the program's screens do; after each one
    // the model must show exactly the wanted cells and cursor.
    struct Step {
        const char* what;
        void (*change)(ScreenCells&, CursorState&);
    };
    const Step steps[] = {
        {"the whole screen at first", [](ScreenCells& cells, CursorState& cursor) {
             cells = mainScreenLike();
             cursor = {5, 1, false};
         }},
        {"a run inside a row", [](ScreenCells& cells, CursorState&) {
             write(cells, 9, 7, "Hello there", makeAttribute(14, 0));
         }},
        {"the last column, then the next row's first", [](ScreenCells& cells, CursorState&) {
             write(cells, 20, 79, "ab", makeAttribute(14, 4));
             write(cells, 21, 1, "c", makeAttribute(7, 0));
         }},
        {"bold and blink taken off again", [](ScreenCells& cells, CursorState&) {
             write(cells, 12, 20, "Press ENTER", makeAttribute(7, 0));
             write(cells, 4, 66, "09:07:06", makeAttribute(6, 1));
         }},
        {"the cursor shown in a field", [](ScreenCells& cells, CursorState& cursor) {
             write(cells, 17, 12, "Ann", makeAttribute(14, 4));
             cursor = {17, 15, true};
         }},
        {"a cell changed while the cursor shows", [](ScreenCells& cells, CursorState&) {
             write(cells, 4, 73, "7", makeAttribute(14, 0));
         }},
        {"the bottom-right corner", [](ScreenCells& cells, CursorState& cursor) {
             write(cells, 25, 78, "xyz", makeAttribute(10, 2));
             cursor = {25, 80, true};
         }},
        {"masked text, every code and the cursor hidden", [](ScreenCells& cells, CursorState& cursor) {
             write(cells, 18, 16, "****", makeAttribute(4, 4));
             for (int code = 0; code < 256; ++code) cells[cellIndex(22, 1) + code] = Cell{static_cast<std::uint8_t>(code), 0x1E};
             cursor.visible = false;
         }},
        {"cleared in white on black", [](ScreenCells& cells, CursorState& cursor) {
             fill(cells, makeAttribute(7, 0));
             cursor = {1, 1, true};
         }},
    };
    for (const TerminalKind& kind : Kinds) {
        ModelScreen screen = screenOf(kind);
        ScreenCells cells{};
        CursorState cursor{};
        for (const Step& step : steps) {
            step.change(cells, cursor);
            screen.show(cells, cursor);
            EXPECT_TRUE(screen.matches()) << kind.name << ", " << step.what;
        }
    }
}

TEST(RendererTest, RandomChangesAlwaysLeaveTheWantedScreen) {
    for (const TerminalKind& kind : Kinds) {
        std::mt19937 random(20261222);
        const auto below = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
        const auto anyCell = [&]() { return Cell{static_cast<std::uint8_t>(below(256)), static_cast<std::uint8_t>(below(256))}; };

        ModelScreen screen = screenOf(kind);
        ScreenCells cells{};
        for (Cell& cell : cells) cell = anyCell();
        CursorState cursor{1, 1, false};
        for (int frame = 0; frame < 300; ++frame) {
            switch (below(10)) {
                case 0:  // a clear screen
                    fill(cells, static_cast<std::uint8_t>(below(256)));
                    break;
                case 1:  // a resize: nothing shown can be relied on
                    screen.forget();
                    break;
                case 2:
                case 3:
                case 4: {  // a text written in one attribute
                    const int start = below(ScreenCellCount);
                    const int length = 1 + below(120);
                    const auto attribute = static_cast<std::uint8_t>(below(256));
                    for (int k = start; k < std::min(start + length, ScreenCellCount); ++k) {
                        cells[k] = Cell{static_cast<std::uint8_t>(32 + below(95)), attribute};
                    }
                    break;
                }
                default:  // cells here and there
                    for (int k = below(30); k >= 0; --k) cells[below(ScreenCellCount)] = anyCell();
            }
            if (below(4) == 0) cursor = {1 + below(ScreenRows), 1 + below(ScreenColumns), below(2) == 0};
            screen.show(cells, cursor);
            ASSERT_TRUE(screen.matches()) << kind.name << ", frame " << frame;
        }
    }
}

TEST(RendererTest, AFullRedrawAndTheChangesSinceShowTheSameScreen) {
    for (const TerminalKind& kind : Kinds) {
        ModelScreen changed = screenOf(kind);
        ScreenCells cells = mainScreenLike();
        changed.show(cells, {5, 1, false});
        write(cells, 9, 7, "A message line", makeAttribute(14, 0));
        write(cells, 4, 66, "09:07:06", makeAttribute(14, 0));
        changed.show(cells, {9, 21, true});

        ModelScreen redrawn = screenOf(kind);
        redrawn.show(cells, {9, 21, true});
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                EXPECT_EQ(changed.model().cell(row, column), redrawn.model().cell(row, column))
                    << kind.name << " row " << row << " column " << column;
            }
        }
    }
}

TEST(RendererTest, AnIdleClockCostsAnAbsoluteCursorPlaceAndADigit) {
    for (const TerminalKind& kind : Kinds) {
        ModelScreen screen = screenOf(kind);
        ScreenCells cells = mainScreenLike();
        const CursorState hidden{5, 1, false};
        screen.show(cells, hidden);
        EXPECT_EQ(screen.show(cells, hidden), "") << kind.name << ": nothing changed, nothing sent";
        // The first tick after a full draw moves there and sets the clock's colours.
        write(cells, 4, 73, "6", makeAttribute(14, 0));
        screen.show(cells, hidden);
        for (const char* second : {"7", "8", "9"}) {
            write(cells, 4, 73, second, makeAttribute(14, 0));
            // The clock's colours are still set from the frame before.
            EXPECT_EQ(screen.show(cells, hidden), screen.caps().moveTo[cellIndex(4, 73)] + second)
                << kind.name << " at second " << second;
            EXPECT_TRUE(screen.matches()) << kind.name;
        }
        write(cells, 4, 66, "09:08:00", makeAttribute(14, 0));  // a new minute: two digits change
        EXPECT_EQ(screen.show(cells, hidden), screen.caps().moveTo[cellIndex(4, 70)] + "8:00") << kind.name;
        EXPECT_TRUE(screen.matches()) << kind.name;
    }
}

TEST(RendererTest, TextWrittenByOthersAtTheCursorDoesNotMoveTheClock) {
    // A kernel message on a console goes out at the terminal's cursor, wherever the
    // program's last frame left it, and leaves the cursor after it.
    for (const bool cursorShown : {false, true}) {
        for (const TerminalKind& kind : Kinds) {
            ModelScreen screen = screenOf(kind);
            ScreenCells cells = mainScreenLike();
            const CursorState cursor{17, 12, cursorShown};
            screen.show(cells, cursor);
            write(cells, 4, 73, "6", makeAttribute(14, 0));
            screen.show(cells, cursor);
            screen.foreignText("\r\n[  12.345678] sysrq: HELP\r\n");
            const int foreignRow = screen.model().cursorRow() - 1;
            write(cells, 4, 73, "7", makeAttribute(14, 0));
            screen.show(cells, cursor);
            EXPECT_EQ(textAt(screen.model(), 4, 66, 8), "09:07:07") << kind.name << " cursor " << cursorShown;
            EXPECT_EQ(textAt(screen.model(), foreignRow, 1, 25), "[  12.345678] sysrq: HELP") << kind.name;
            write(cells, 4, 72, "10", makeAttribute(14, 0));
            screen.show(cells, cursor);
            EXPECT_EQ(textAt(screen.model(), 4, 66, 8), "09:07:10") << kind.name << " cursor " << cursorShown;
            // A full draw makes the screen whole again.
            screen.forget();
            screen.show(cells, cursor);
            EXPECT_TRUE(screen.matches()) << kind.name;
        }
    }
}

TEST(RendererTest, TerminalsWithoutSomeAttributesStillShowEveryCharacter) {
    struct Case {
        const char* what;
        bool bold;
        bool blink;
        bool reverse;
    };
    const Case cases[] = {{"no blink", true, false, true}, {"no reverse", true, true, false}, {"plain", false, false, false}};
    for (const Case& c : cases) {
        TerminalCapabilities caps = capabilitiesOf("vt220");
        if (!c.bold) caps.bold.clear();
        if (!c.blink) caps.blink.clear();
        if (!c.reverse) caps.reverse.clear();
        ModelScreen screen(caps, Look{Colours::None, c.bold, c.blink, c.reverse});
        ScreenCells cells = mainScreenLike();
        screen.show(cells, {5, 1, false});
        write(cells, 18, 16, "****", makeAttribute(4, 4));
        write(cells, 12, 20, "Press ENTER", makeAttribute(7, 0));
        screen.show(cells, {18, 20, true});
        EXPECT_TRUE(screen.matches()) << c.what;
    }
}

TEST(RendererTest, TheBottomRightCornerNeverScrollsATerminalThatWrapsAtOnce) {
    // A terminal with automatic margins but without the late wrap (am, no xenl):
    // writing the last cell would scroll the screen up by a row.
    for (const bool marginsCanBeTurnedOff : {true, false}) {
        TerminalCapabilities caps = capabilitiesOf("vt220");
        caps.lateWrap = false;
        if (!marginsCanBeTurnedOff) {
            caps.autoMarginsOff.clear();
            caps.autoMarginsOn.clear();
        }
        ModelScreen screen(caps, Look{Colours::None}, false);
        ScreenCells cells = mainScreenLike();
        write(cells, 25, 79, "yz", makeAttribute(15, 0));
        write(cells, 1, 1, "top row", makeAttribute(15, 0));
        screen.show(cells, {1, 1, false});
        // Where the corner cannot be written safely it is left out; nothing else is.
        EXPECT_TRUE(screen.matches(marginsCanBeTurnedOff)) << "margins off: " << marginsCanBeTurnedOff;
        EXPECT_TRUE(screen.model().autoWrap());
    }
}

TEST(RendererTest, TheNoticeBlanksTheWindowAndTheNextFrameDrawsEverything) {
    const TerminalCapabilities& caps = capabilitiesOf("xterm-256color");
    TerminalModel model(10, 40);
    const Frame notice = renderNotice(caps, "Please make this window at least 80 columns by 25 rows", 40, 10);
    model.feed(notice.bytes);
    EXPECT_EQ(model.rowText(1), padded("Please make this window at least 80", 40));
    EXPECT_EQ(model.rowText(2), padded("columns by 25 rows", 40));
    EXPECT_EQ(model.rowText(3), padded("", 40));
    EXPECT_FALSE(model.cursorVisible());
    EXPECT_TRUE(model.errors().empty());

    const Frame next = renderFrame(caps, notice.shown, mainScreenLike(), {5, 1, false});
    TerminalModel full;
    full.feed(next.bytes);
    EXPECT_EQ(full.rowText(4).substr(0, 4 + 3 * 3), "    ═══");
    EXPECT_EQ(full.cell(25, 80).background, 1);  // red, drawn although it was red before the notice too
}

TEST(RendererTest, TheNoticeFitsTheWindowItIsIn) {
    struct Case {
        int columns;
        int rows;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {80, 24, {"Please make this window at least 80 columns by 25 rows"}},
        {20, 5, {"Please make this", "window at least 80", "columns by 25 rows"}},
        {12, 2, {"Please make", "this window"}},  // as many lines as the rows hold
        {6, 3, {"Please", "make", "this"}},
        {4, 2, {"Plea", "se"}},  // a word longer than the line is cut
    };
    const TerminalCapabilities& caps = capabilitiesOf("linux");
    for (const Case& c : cases) {
        TerminalModel model(c.rows, c.columns);
        model.feed(renderNotice(caps, "Please make this window at least 80 columns by 25 rows", c.columns, c.rows).bytes);
        EXPECT_TRUE(model.errors().empty()) << c.columns;
        EXPECT_EQ(model.scrolls(), 0) << c.columns;
        for (int row = 1; row <= c.rows; ++row) {
            const std::string wanted = row <= static_cast<int>(c.lines.size()) ? c.lines[row - 1] : "";
            EXPECT_EQ(model.rowText(row), padded(wanted, c.columns)) << c.columns << "x" << c.rows << " row " << row;
        }
    }
}

TEST(RendererTest, WithoutUtf8TheFrameIsInTheTerminalsLineDrawingAndTheRestInAscii) {
    struct Case {
        const char* name;
        const char* top;     // ╔═╤═╗ and a block, as this terminal shows them
        const char* middle;  // ║é½░↑°£π☺│
        const char* changed;  // the top with x═ in place of ═╤
    };
    const Case cases[] = {
        // The Linux console's line drawing has the block and the arrows; a VT220's has not.
        {"linux", "┌─┬─┐█", "│e/▒↑°£πo│", "┌x──┐█"},
        {"vt220", "┌─┬─┐#", "│e/▒^°£πo│", "┌x──┐#"},
    };
    for (const Case& c : cases) {
        TerminalCapabilities caps = capabilitiesOf(c.name);
        caps.utf8 = false;
        TerminalModel model;
        model.feed(takeOverBytes(caps));
        ScreenCells cells{};
        fill(cells, makeAttribute(7, 0));
        write(cells, 3, 5, "\xC9\xCD\xD1\xCD\xBB\xDB", makeAttribute(15, 0));
        write(cells, 4, 5, "\xBA\x82\xAB\xB0\x18\xF8\x9C\xE3\x01\xB3", makeAttribute(14, 1));
        write(cells, 4, 8, "\xB0", makeAttribute(14, 1));
        model.feed(renderFrame(caps, ShownTerminal{}, cells, {5, 1, false}).bytes);
        EXPECT_TRUE(model.errors().empty()) << c.name << ": " << model.errors().front();
        EXPECT_EQ(textAt(model, 3, 5, 6), c.top) << c.name;
        EXPECT_EQ(textAt(model, 4, 5, 10), c.middle) << c.name;
        EXPECT_EQ(textAt(model, 3, 1, 4), "    ") << c.name;
        EXPECT_TRUE(model.cell(4, 5).bold) << c.name << ": the pen goes with the line drawing";
        EXPECT_FALSE(model.lineDrawing()) << c.name << ": between frames the terminal's own characters";
        // A change later in the row, from a line back to a letter and on.
        ShownTerminal shown;
        Frame first = renderFrame(caps, shown, cells, {5, 1, false});
        write(cells, 3, 6, "x\xCD", makeAttribute(15, 0));
        TerminalModel again;
        again.feed(takeOverBytes(caps));
        again.feed(first.bytes);
        again.feed(renderFrame(caps, first.shown, cells, {5, 1, false}).bytes);
        EXPECT_EQ(textAt(again, 3, 5, 6), c.changed) << c.name;
        EXPECT_TRUE(again.errors().empty()) << c.name;
    }
}

TEST(RendererTest, GivingTheTerminalBackClearsItToWhiteOnBlackWithTheCursorAtTheTop) {
    // On every way out, on terminals with an alternate screen and without (linux, vt220),
    // in UTF-8 and in the terminal's own line drawing.
    for (const bool utf8 : {true, false}) {
        for (const TerminalKind& kind : Kinds) {
            TerminalCapabilities caps = capabilitiesOf(kind.name);
            caps.utf8 = utf8;
            TerminalModel model;
            model.feed(takeOverBytes(caps));
            EXPECT_EQ(model.keypadTransmit(), !caps.keypadTransmit.empty()) << kind.name;
            const Frame frame = renderFrame(caps, ShownTerminal{}, mainScreenLike(), {17, 12, true});
            model.feed(frame.bytes);
            const bool hadAlternateScreen = model.alternateScreen();
            // What the screen looks like once the program has cleared it and before the
            // shell's screen (where there is an alternate one) comes back.
            const std::string bytes = giveBackBytes(caps);
            const std::size_t shellScreen =
                caps.exitFullScreen.empty() ? bytes.size() : bytes.rfind(caps.exitFullScreen);
            model.feed(bytes.substr(0, shellScreen));
            EXPECT_TRUE(model.errors().empty()) << kind.name << ": " << model.errors().front();
            for (int row = 1; row <= ScreenRows; ++row) {
                for (int column = 1; column <= ScreenColumns; ++column) {
                    ModelCell blank;
                    blank.background = caps.hasColours() ? 0 : -1;  // black, or the terminal's own
                    ASSERT_EQ(model.cell(row, column), blank) << kind.name << " row " << row << " column " << column;
                }
            }
            EXPECT_EQ(model.cursorRow(), 1) << kind.name;
            EXPECT_EQ(model.cursorColumn(), 1) << kind.name;
            model.feed(bytes.substr(shellScreen));
            EXPECT_TRUE(model.cursorVisible()) << kind.name;
            EXPECT_EQ(model.pen(), ModelCell{}) << kind.name;
            EXPECT_FALSE(model.alternateScreen()) << kind.name;
            EXPECT_EQ(hadAlternateScreen, !caps.exitFullScreen.empty()) << kind.name;
            EXPECT_FALSE(model.keypadTransmit()) << kind.name;
            EXPECT_FALSE(model.lineDrawing()) << kind.name;
        }
    }
}

}  // namespace
