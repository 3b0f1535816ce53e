#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "console/Cell.h"

namespace leavemsg {

// Why a picture could not be read, and where: the line of the input (lines end
// at LF) and the column in that line, both from 1. Columns count bytes in ANSI
// art and characters in plain text.
struct ArtError {
    int line = 0;
    int column = 0;
    std::string reason;

    // "line 3, column 7: <reason>"
    std::string describe() const;

    friend bool operator==(const ArtError&, const ArtError&) = default;
};

// A whole screen, or the first fault found in the input.
using ArtReading = std::variant<ScreenCells, ArtError>;

// ANSI art as 80x25 colour screens are drawn: code page 437 bytes with escape
// sequences. Understood are SGR colours (0 reset, 1 bold as bright foreground,
// 5 blink, 22 and 25 to end them, 30-37 and 40-47, 39 and 49 the defaults),
// ESC[nC cursor forward, CR and LF. A byte of code 26 ends the picture, so a
// SAUCE record behind it is ignored, as is one appended without it. Text runs
// on at column 1 of the next row after column 80; a character below row 25 is
// an error. Cells not drawn are blanks in white on black.
ArtReading readAnsiArt(std::span<const std::uint8_t> bytes);

// Plain UTF-8 text of up to 25 lines of up to 80 characters, shown in white on
// black; every character must have a glyph in code page 437.
ArtReading readTextArt(std::span<const std::uint8_t> bytes);

// Whether a picture file is ANSI art rather than plain text: it holds an
// escape byte, is not valid UTF-8, or its name ends in ".ans".
bool looksLikeAnsiArt(std::span<const std::uint8_t> bytes, std::string_view fileName);

}  // namespace leavemsg
