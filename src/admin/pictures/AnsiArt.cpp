/*
 * Turns the bytes of a picture file into an 80x25 grid of cells, or into the first error with its
 * line and column. The ANSI reader cuts the input down to the picture, then feeds it byte by byte
 * to a screen object that holds the cursor and the current colours. The text reader needs no such
 * state and places decoded characters straight into the grid. Both stop at the first fault, so no
 * half-read screen is handed out.
 */
#include "admin/pictures/AnsiArt.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "console/ControlSequence.h"
#include "console/DelayedWrap.h"
#include "console/GlyphTable.h"
#include "console/PcColours.h"
#include "console/Utf8.h"

namespace leavemsg {

namespace {

constexpr std::uint8_t Escape = 0x1B;
constexpr std::uint8_t EndOfText = 0x1A;
constexpr std::uint8_t CarriageReturn = '\r';
constexpr std::uint8_t LineFeed = '\n';
constexpr std::uint8_t PlainAttribute = 0x07;  // white on black

// A parameter larger than this means nothing more on an 80x25 screen.
constexpr int LargestParameter = 9999;

// The SAUCE metadata record that art editors append: 128 bytes starting with
// "SAUCE00", optionally preceded by a comment block of "COMNT" and 64-byte lines.
constexpr std::size_t SauceRecordBytes = 128;
constexpr std::size_t SauceCommentCountAt = 104;
constexpr std::size_t SauceCommentLineBytes = 64;

// Input too short to hold the text gives false, so callers may ask about any place up to the end.
bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
    if (at + text.size() > bytes.size()) return false;
    return std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The bytes that make the picture: up to the first byte of code 26 and never
// into a SAUCE record, even one appended without that byte.
std::span<const std::uint8_t> pictureBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= SauceRecordBytes) {
        const std::size_t sauce = bytes.size() - SauceRecordBytes;
        if (startsWith(bytes, sauce, "SAUCE00")) {
            // With 300 bytes the record starts at 172; one comment line makes a block of 5 + 64 =
            // 69 bytes, so the picture ends at 103.
            std::size_t end = sauce;
            const std::size_t commentLines = bytes[sauce + SauceCommentCountAt];
            const std::size_t commentBytes = 5 + commentLines * SauceCommentLineBytes;
            // The size is compared before the subtraction, which is unsigned and would wrap round
            // when the count claims more lines than the file holds.
            if (commentLines > 0 && commentBytes <= sauce && startsWith(bytes, sauce - commentBytes, "COMNT")) {
                end = sauce - commentBytes;
            }
            bytes = bytes.first(end);
        }
    }
    // With no such byte the search ends at the end of the span and everything left is kept.
    const auto endOfText = std::find(bytes.begin(), bytes.end(), EndOfText);
    return bytes.first(static_cast<std::size_t>(endOfText - bytes.begin()));
}

// Where a byte of the input stands, for error reports.
class InputPosition {
public:
    explicit InputPosition(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    ArtError errorAt(std::size_t at, std::string reason) const {
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t k = 0; k < at; ++k) {
            if (bytes_[k] == LineFeed) {
                ++line;
                lineStart = k + 1;
            }
        }
        return ArtError{line, static_cast<int>(at - lineStart) + 1, std::move(reason)};
    }

private:
    // A view only: the bytes must outlive this object.
    std::span<const std::uint8_t> bytes_;
};

// The screen as ANSI art draws it: a cursor that wraps as a terminal's does,
// and the current colours.
class AnsiScreen {
public:
    // Draws one character; false when it would fall below row 25.
    bool draw(std::uint8_t code) {
        // The wrap after column 80 is carried out only when another character comes. A full row 25
        // is therefore no error, and a line break after column 80 moves down one row, not two.
        if (wrap_.takePending()) {
            column_ = 1;
            ++row_;
        }
        // Line feeds may take the row past 25 unnoticed, so trailing empty lines do no harm; this
        // check must stand before the cell is indexed.
        if (row_ > ScreenRows) return false;
        cells_[cellIndex(row_, column_)] = Cell{code, attribute()};
        column_ = wrap_.columnAfter(column_);
        return true;
    }

    void carriageReturn() {
        column_ = 1;
        wrap_.cancel();
    }

    // Returns to column 1 as well, so lines ending in LF alone read like those ending in CR LF.
    void lineFeed() {
        ++row_;
        column_ = 1;
        wrap_.cancel();
    }

    // Cursor forward stops at the right edge, as on a terminal.
    void forward(int columns) {
        // ESC[0C moves one column, as ESC[C does; from column 75 a move of 10 stops at 80. The
        // cells passed over keep what they hold.
        column_ = std::min(ScreenColumns, column_ + std::max(columns, 1));
        wrap_.cancel();
    }

    // Applies one SGR parameter; false when it is not one this reader knows.
    bool applyGraphicRendition(int parameter) {
        if (parameter == 0) {
            foreground_ = 7, background_ = 0, bright_ = false, blink_ = false;
        } else if (parameter == 1) {
            // Brightness is a flag of its own, so "1;31" and "31;1" give the same colour.
            bright_ = true;
        } else if (parameter == 5) {
            blink_ = true;
        } else if (parameter == 22) {
            bright_ = false;
        } else if (parameter == 25) {
            blink_ = false;
        } else if (parameter >= 30 && parameter <= 37) {
            // ANSI and the PC number their colours differently (1 is red in one, blue in the
            // other), hence the table.
            foreground_ = PcColourOfAnsi[parameter - 30];
        } else if (parameter == 39) {
            foreground_ = 7;
        } else if (parameter >= 40 && parameter <= 47) {
            background_ = PcColourOfAnsi[parameter - 40];
        } else if (parameter == 49) {
            background_ = 0;
        } else {
            return false;
        }
        return true;
    }

    const ScreenCells& cells() const { return cells_; }

private:
    // Packs blink into bit 7, background into bits 4 to 6, brightness into bit 3 and foreground
    // into bits 0 to 2. The defaults give 0x07, with bold 0x0F, and with blink as well 0x8F.
    std::uint8_t attribute() const {
        return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | (background_ << 4) | foreground_ | (bright_ ? 0x08 : 0));
    }

    ScreenCells cells_{};
    int row_ = 1;
    int column_ = 1;
    DelayedWrap wrap_;
    int foreground_ = 7;
    int background_ = 0;
    bool bright_ = false;
    bool blink_ = false;
};

// The numbers of "n;n;n"; an empty one stands for the default.
std::optional<std::vector<std::optional<int>>> numbersOf(std::string_view text) {
    // "1;;31" gives 1, nothing, 31.
    std::vector<std::optional<int>> numbers;
    std::optional<int> current;
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(current);
            current.reset();
        } else if (c >= '0' && c <= '9') {
            // Capped at each digit, so a long run of digits cannot overflow the int.
            current = std::min(LargestParameter, current.value_or(0) * 10 + (c - '0'));
        } else {
            return std::nullopt;
        }
    }
    // The last number has no ';' behind it. Adding it here also means the list is never empty: the
    // bare ESC[m yields one empty number, which the caller reads as 0, a reset.
    numbers.push_back(current);
    return numbers;
}

}  // namespace

std::string ArtError::describe() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason;
}

ArtReading readAnsiArt(std::span<const std::uint8_t> bytes) {
    const auto picture = pictureBytes(bytes);
    const InputPosition position(picture);
    AnsiScreen screen;
    for (std::size_t at = 0; at < picture.size(); ++at) {
        const std::uint8_t b = picture[at];
        if (b == CarriageReturn) {
            screen.carriageReturn();
        } else if (b == LineFeed) {
            screen.lineFeed();
        } else if (b != Escape) {
            // Other control bytes, such as a tab, are drawn as the character of their code.
            if (!screen.draw(b)) return position.errorAt(at, "the picture is longer than 25 rows");
        } else {
            // ESC [ parameters intermediates final
            if (at + 1 >= picture.size()) return position.errorAt(at, "the picture ends inside an escape sequence");
            if (picture[at + 1] != '[') {
                return position.errorAt(at, "an escape byte that does not start an ESC[ sequence");
            }
            std::size_t end = at + 2;
            while (end < picture.size() && isParameterByte(picture[end])) ++end;
            // Kept apart from the end so that a sequence with intermediate bytes can be told, and
            // refused, below.
            const std::size_t parametersEnd = end;
            while (end < picture.size() && isIntermediateByte(picture[end])) ++end;
            if (end >= picture.size()) return position.errorAt(at, "the picture ends inside an escape sequence");
            if (!isFinalByte(picture[end])) return position.errorAt(at, "a broken escape sequence");

            const std::string sequence(picture.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                       picture.begin() + static_cast<std::ptrdiff_t>(end + 1));
            const std::string named = "ESC" + sequence;
            const std::string parameters(picture.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                         picture.begin() + static_cast<std::ptrdiff_t>(parametersEnd));
            const auto numbers = numbersOf(parameters);
            const std::uint8_t finalByte = picture[end];
            // Cursor forward takes exactly one number, colours take any count. Sequences such as
            // ESC[2J end the reading with an error instead of being skipped.
            const bool known = numbers && parametersEnd == end && (finalByte == 'm' || (finalByte == 'C' && numbers->size() == 1));
            if (!known) {
                return position.errorAt(
                    at, "the escape sequence " + named + " is not supported (colours, cursor forward, CR and LF are)");
            }
            if (finalByte == 'C') {
                screen.forward(numbers->front().value_or(1));
            } else {
                // Applied from left to right, since a later number may undo an earlier one.
                for (const auto& number : *numbers) {
                    if (!screen.applyGraphicRendition(number.value_or(0))) {
                        return position.errorAt(at, "the colour setting " + std::to_string(number.value_or(0)) + " in " + named +
                                                        " is not supported");
                    }
                }
            }
            // Leaves the index on the final byte, and the loop steps past it: for ESC[1;31m at 0
            // the final byte is at 6 and reading goes on at 7.
            at = end;
        }
    }
    return screen.cells();
}

ArtReading readTextArt(std::span<const std::uint8_t> bytes) {
    ScreenCells cells{};
    int line = 1;
    int column = 1;
    std::size_t at = 0;
    if (startsWith(bytes, 0, "\xEF\xBB\xBF")) at = 3;  // a byte order mark some editors write
    while (at < bytes.size()) {
        const std::uint8_t b = bytes[at];
        if (b == LineFeed) {
            ++line;
            column = 1;
            ++at;
            continue;
        }
        // Only a CR directly before LF is dropped; the next round handles the LF. Any other CR is
        // looked up like an ordinary character.
        if (b == CarriageReturn && at + 1 < bytes.size() && bytes[at + 1] == LineFeed) {
            ++at;
            continue;
        }
        const auto decoded = decodeUtf8At(bytes, at);
        if (!decoded) return ArtError{line, column, "the text is not valid UTF-8 here"};
        if (line > ScreenRows) return ArtError{line, column, "the text has more than 25 lines"};
        if (column > ScreenColumns) return ArtError{line, column, "the line is longer than 80 characters"};
        const auto code = cp437CodeOf(decoded->character);
        if (!code) {
            char number[16];
            std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(decoded->character));
            // Control characters are reported by number only, so that the message does not send
            // them to the terminal.
            const bool printable = decoded->character >= 0xA0 || (decoded->character >= 0x20 && decoded->character < 0x7F);
            const std::string shown = printable ? " \"" + utf8Of(decoded->character) + "\"" : std::string();
            return ArtError{line, column, "the character " + std::string(number) + shown + " has no glyph in code page 437"};
        }
        cells[cellIndex(line, column)] = Cell{*code, PlainAttribute};
        ++column;
        // The input advances by bytes but the column by one character: "é" takes two bytes and one
        // column.
        at += decoded->length;
    }
    return cells;
}

// The name decides first, in either case of its letters, so "X.ANS" counts even if its content is
// plain text. A name shorter than four characters leaves the extension empty and the content
// decides.
bool looksLikeAnsiArt(std::span<const std::uint8_t> bytes, std::string_view fileName) {
    std::string extension;
    if (fileName.size() >= 4) {
        for (const char c : fileName.substr(fileName.size() - 4)) {
            extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
    }
    if (extension == ".ans") return true;
    if (std::find(bytes.begin(), bytes.end(), Escape) != bytes.end()) return true;
    // Code page 437 art without escapes is usually caught here: two full blocks, 0xDB 0xDB, are
    // not valid UTF-8.
    return !decodeUtf8(bytes).has_value();
}

}  // namespace leavemsg
