// The owner's tool's preview: a screen image as ANSI colour sequences and
// UTF-8 glyphs for the terminal the owner works in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/pictures/TerminalText.h"
#include "support/TestText.h"

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

const std::string Reset = "\x1b[0m";

// A screen of blanks in the attribute.
ScreenCells screenOf(std::uint8_t attribute) {
    ScreenCells cells;
    cells.fill(Cell{' ', attribute});
    return cells;
}

// The output's lines, without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

TEST(TerminalText, EachRowIsOneLineStartingWithItsColoursAndEndingWithAReset) {
    const std::vector<std::string> lines = linesOf(admin::terminalTextOf(screenOf(0x07)));
    ASSERT_EQ(lines.size(), 25u);
    for (const std::string& line : lines) EXPECT_EQ(line, "\x1b[0;37;40m" + blanks(80) + Reset);
}

TEST(TerminalText, ScreenColoursBecomeTheTerminalsColourNumbers) {
    // The PC numbers 1 blue and 4 red, the terminal 4 blue and 1 red; bright
    // foregrounds are 90-97 and the blink bit is SGR 5.
    struct Case {
        std::uint8_t attribute;
        const char* sequence;
    };
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"},   {0x1E, "\x1b[0;93;44m"},   {0x4F, "\x1b[0;97;41m"},
        {0x71, "\x1b[0;34;47m"},   {0x23, "\x1b[0;36;42m"},   {0x65, "\x1b[0;35;43m"},
        {0x08, "\x1b[0;90;40m"},   {0x8C, "\x1b[0;5;91;40m"}, {0xF0, "\x1b[0;5;30;47m"},
    };
    for (const Case& c : cases) {
        const std::string text = admin::terminalTextOf(screenOf(c.attribute));
        EXPECT_EQ(text.substr(0, std::string(c.sequence).size()), c.sequence) << "attribute " << int(c.attribute);
    }
}

TEST(TerminalText, ColoursAreSentWhereTheyChangeAndAgainOnEveryRow) {
    ScreenCells cells = screenOf(0x07);
    cells[cellIndex(1, 3)] = Cell{'A', 0x1E};
    cells[cellIndex(1, 4)] = Cell{'B', 0x1E};
    cells[cellIndex(2, 1)] = Cell{'C', 0x07};
    const std::vector<std::string> lines = linesOf(admin::terminalTextOf(cells));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "\x1b[0;37;40m  \x1b[0;93;44mAB\x1b[0;37;40m" + blanks(76) + Reset);
    EXPECT_EQ(lines[1], "\x1b[0;37;40mC" + blanks(79) + Reset);
}

TEST(TerminalText, CodesShowAsTheirGlyphsAndNoControlByteReachesTheTerminal) {
    ScreenCells cells = screenOf(0x07);
    const std::string glyphs[] = {" ", "☺", "é", "╔", "█", "░", "⌂", "\u00a0"};
    const std::uint8_t codes[] = {0, 1, 0x82, 0xC9, 0xDB, 0xB0, 0x7F, 0xFF};
    for (std::size_t k = 0; k < std::size(codes); ++k) cells[k] = Cell{codes[k], 0x07};
    const std::string first = linesOf(admin::terminalTextOf(cells))[0];
    std::string expected = "\x1b[0;37;40m";
    for (const std::string& glyph : glyphs) expected += glyph;
    EXPECT_EQ(first, expected + blanks(72) + Reset);

    // Every code, controls included: the only bytes below 32 or at 127 are the
    // escapes of the colour sequences and the line ends, and no C1 control
    // (U+0080-U+009F) is written either.
    for (int k = 0; k < ScreenCellCount; ++k) cells[static_cast<std::size_t>(k)] = Cell{static_cast<std::uint8_t>(k % 256), 0x07};
    const std::string text = admin::terminalTextOf(cells);
    std::string withoutSequences;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\x1b[") == 0) {
            i = text.find('m', i);
            ASSERT_NE(i, std::string::npos);
            continue;
        }
        withoutSequences += text[i];
    }
    for (std::size_t i = 0; i < withoutSequences.size(); ++i) {
        const auto byte = static_cast<unsigned char>(withoutSequences[i]);
        ASSERT_FALSE((byte < 32 && byte != '\n') || byte == 127) << "byte " << int(byte) << " at " << i;
        if (byte == 0xC2 && i + 1 < withoutSequences.size()) {
            const auto next = static_cast<unsigned char>(withoutSequences[i + 1]);
            ASSERT_FALSE(next >= 0x80 && next <= 0x9F) << "a C1 control at " << i;
        }
    }
}

}  // namespace
