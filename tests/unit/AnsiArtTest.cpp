// The readers of splash pictures: ANSI art and plain UTF-8 text, into 80x25 cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/pictures/AnsiArt.h"
#include "support/TestText.h"

using namespace leavemsg;
using namespace leavemsg::testing;

namespace {

struct ExpectedCell {
    int row;
    int column;
    std::uint8_t character;
    std::uint8_t attribute;
};

struct PictureCase {
    const char* name;
    std::string input;
    std::vector<ExpectedCell> cells;
};

struct ErrorCase {
    const char* name;
    std::string input;
    int line;
    int column;
    const char* reasonPart;
};

// A SAUCE record of 128 bytes; the filler holds an escape so that reading it
// as art would fail.
std::string sauceRecord() {
    std::string record = "SAUCE00" + std::string("Title\x1b[2J");
    record.resize(128, ' ');
    record[104] = '\0';  // no comment lines
    return record;
}

void expectCells(const char* name, const ArtReading& reading, const std::vector<ExpectedCell>& expected) {
    ASSERT_TRUE(std::holds_alternative<ScreenCells>(reading))
        << name << ": " << std::get<ArtError>(reading).describe();
    const auto& cells = std::get<ScreenCells>(reading);
    for (const auto& cell : expected) {
        EXPECT_EQ(cells[cellIndex(cell.row, cell.column)], (Cell{cell.character, cell.attribute}))
            << name << " at row " << cell.row << ", column " << cell.column;
    }
}

void expectError(const ErrorCase& c, const ArtReading& reading) {
    ASSERT_TRUE(std::holds_alternative<ArtError>(reading)) << c.name << ": read without an error";
    const auto& error = std::get<ArtError>(reading);
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.describe();
    EXPECT_EQ(error.column, c.column) << c.name << ": " << error.describe();
    EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos) << c.name << ": " << error.describe();
}

TEST(AnsiArtTest, DrawsBytesColoursAndCursorMoves) {
    const std::vector<PictureCase> cases = {
        {"plain bytes are white on black", "AB", {{1, 1, 'A', 0x07}, {1, 2, 'B', 0x07}, {1, 3, ' ', 0x07}}},
        {"code page 437 bytes stay codes", "\xDB\xB0\x01", {{1, 1, 0xDB, 0x07}, {1, 2, 0xB0, 0x07}, {1, 3, 0x01, 0x07}}},
        {"ANSI colour numbers become the screen's", "\x1b[31;44mR\x1b[36;43mC", {{1, 1, 'R', 0x14}, {1, 2, 'C', 0x63}}},
        {"bold is a bright foreground, blink is bit 7", "\x1b[1;5;33;40mY", {{1, 1, 'Y', 0x8E}}},
        {"0 and an empty list reset", "\x1b[1;31mA\x1b[0mB\x1b[1;31m\x1b[mC", {{1, 1, 'A', 0x0C}, {1, 2, 'B', 0x07}, {1, 3, 'C', 0x07}}},
        {"39 and 49 give the default colours", "\x1b[32;41mA\x1b[39mB\x1b[49mC", {{1, 1, 'A', 0x42}, {1, 2, 'B', 0x47}, {1, 3, 'C', 0x07}}},
        {"22 and 25 end bright and blink", "\x1b[1;5;37mA\x1b[22mB\x1b[25mC", {{1, 1, 'A', 0x8F}, {1, 2, 'B', 0x87}, {1, 3, 'C', 0x07}}},
        {"cursor forward skips cells", "A\x1b[3CB\x1b[CD", {{1, 2, ' ', 0x07}, {1, 4, ' ', 0x07}, {1, 5, 'B', 0x07}, {1, 7, 'D', 0x07}}},
        {"cursor forward stops at column 80", "\x1b[200CZ", {{1, 80, 'Z', 0x07}, {2, 1, ' ', 0x07}}},
        {"CR LF, a bare LF and a bare CR", "AB\r\nC\nD\rE", {{1, 1, 'A', 0x07}, {2, 1, 'C', 0x07}, {3, 1, 'E', 0x07}}},
        {"text runs on after column 80", repeated("x", 81), {{1, 80, 'x', 0x07}, {2, 1, 'x', 0x07}, {2, 2, ' ', 0x07}}},
        {"a full row and CR LF take one row", repeated("a", 80) + "\r\nb", {{1, 80, 'a', 0x07}, {2, 1, 'b', 0x07}}},
        {"colours carry across lines", "\x1b[1;32mA\r\nB", {{1, 1, 'A', 0x0A}, {2, 1, 'B', 0x0A}}},
        {"25 full rows and a trailing reset", repeated(repeated("z", 80) + "\r\n", 25) + "\x1b[0m", {{25, 80, 'z', 0x07}}},
        {"a SAUCE record behind code 26 is ignored", "Hi\x1a" + sauceRecord(), {{1, 1, 'H', 0x07}, {1, 2, 'i', 0x07}, {1, 3, ' ', 0x07}}},
        {"a SAUCE record without code 26 is ignored", "Hi" + sauceRecord(), {{1, 2, 'i', 0x07}, {1, 3, ' ', 0x07}}},
        {"a SAUCE comment block is ignored", "Hi" + std::string("COMNT") + std::string(64, '\x1b') +
                                                  [] { std::string r = sauceRecord(); r[104] = 1; return r; }(),
         {{1, 2, 'i', 0x07}, {1, 3, ' ', 0x07}}},
    };
    for (const auto& c : cases) expectCells(c.name, readAnsiArt(asBytes(c.input)), c.cells);
}

TEST(AnsiArtTest, NamesTheLineAndColumnOfBadInput) {
    const std::vector<ErrorCase> cases = {
        {"an unsupported sequence", "AB\r\nC\x1b[2J", 2, 2, "ESC[2J is not supported"},
        {"a private sequence", "\x1b[?7h", 1, 1, "ESC[?7h is not supported"},
        {"cursor forward with two numbers", "\x1b[1;2C", 1, 1, "ESC[1;2C is not supported"},
        {"an unsupported colour setting", "ok\x1b[0;7m", 1, 3, "colour setting 7 in ESC[0;7m"},
        {"an escape without [", "A\x1bX", 1, 2, "does not start an ESC[ sequence"},
        {"the data ends inside a sequence", "AB\x1b[3", 1, 3, "ends inside an escape sequence"},
        {"a broken sequence", "\r\n\r\n\x1b[3\x01m", 3, 1, "broken escape sequence"},
        {"a 26th row", repeated("r\r\n", 25) + "x", 26, 1, "longer than 25 rows"},
        {"running on past row 25", repeated("w", 2001), 1, 2001, "longer than 25 rows"},
    };
    for (const auto& c : cases) expectError(c, readAnsiArt(asBytes(c.input)));
}

TEST(AnsiArtTest, ReadsPlainTextAsCodePage437) {
    const std::vector<PictureCase> cases = {
        {"glyphs stored as their codes", "Hi ░▒▓ ╔═╗ é",
         {{1, 1, 'H', 0x07}, {1, 4, 176, 0x07}, {1, 6, 178, 0x07}, {1, 8, 201, 0x07}, {1, 9, 205, 0x07}, {1, 12, 130, 0x07}}},
        {"LF and CR LF end lines", "a\nb\r\nc", {{1, 1, 'a', 0x07}, {2, 1, 'b', 0x07}, {2, 2, ' ', 0x07}, {3, 1, 'c', 0x07}}},
        {"a byte order mark is skipped", "\xEF\xBB\xBFok", {{1, 1, 'o', 0x07}, {1, 2, 'k', 0x07}}},
        {"25 lines of 80 and a last line end", repeated(repeated("☺", 80) + "\n", 25), {{25, 80, 1, 0x07}}},
        {"empty lines after the 25th do no harm", repeated("l\n", 25) + "\n\n", {{25, 1, 'l', 0x07}}},
    };
    for (const auto& c : cases) expectCells(c.name, readTextArt(asBytes(c.input)), c.cells);
}

TEST(AnsiArtTest, PlainTextErrorsNameLineAndColumn) {
    const std::vector<ErrorCase> cases = {
        {"a character code page 437 lacks", "ok\nab☃", 2, 3, "U+2603 \"☃\" has no glyph in code page 437"},
        {"a tab", "a\tb", 1, 2, "U+0009 has no glyph"},
        {"a line of 81 characters", repeated("é", 81), 1, 81, "longer than 80 characters"},
        {"a 26th line", repeated("l\n", 25) + "x", 26, 1, "more than 25 lines"},
        {"bytes that are not UTF-8", "ab\xE9z", 1, 3, "not valid UTF-8"},
    };
    for (const auto& c : cases) expectError(c, readTextArt(asBytes(c.input)));
}

TEST(AnsiArtTest, TellsAnsiArtFromPlainText) {
    const struct {
        const char* fileName;
        std::string bytes;
        bool ansi;
    } cases[] = {
        {"art.ANS", "plain words", true},
        {"art.txt", "\x1b[0mHi", true},
        {"art.txt", "\xDB\xDB", true},
        {"art.txt", "héllo ░", false},
        {"ans", "plain", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikeAnsiArt(asBytes(c.bytes), c.fileName), c.ansi) << c.fileName << " " << c.bytes;
    }
}

TEST(AnsiArtTest, DescribesAnErrorWithItsPlace) {
    EXPECT_EQ((ArtError{3, 7, "the reason"}).describe(), "line 3, column 7: the reason");
}

}  // namespace
