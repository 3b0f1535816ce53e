#pragma once
// Splash image files (USR.SCR) built byte by byte: a 7-byte header (mark,
// segment, offset, length as 16-bit little-endian words), then the cell bytes.
// This is the one home of these builders for the unit, screen and fuzz tests.

#include <string>
#include <string_view>

#include "console/ScreenImage.h"

namespace leavemsg::testing {

// A file whose header says `offset` and `length`, followed by `data` as it is
// (so a test can make a file shorter or longer than its header says).
inline std::string imageFile(int offset, int length, std::string_view data, int mark = ScreenImageMark,
                             int segment = ColourTextSegment) {
    const auto byte = [](int value) { return static_cast<char>(value & 0xFF); };
    std::string bytes = {byte(mark),   byte(segment), byte(segment >> 8), byte(offset),
                         byte(offset >> 8), byte(length), byte(length >> 8)};
    bytes += data;
    return bytes;
}

// A whole screen of `character` in `attribute`, with `topLeft` in the first
// cell so a test can see that the first cell is blanked when the splash shows.
inline std::string wholeScreenImage(char character = 'S', char attribute = '\x71', char topLeft = 'X') {
    std::string cells;
    for (int k = 0; k < 2000; ++k) {
        cells += k == 0 ? topLeft : character;
        cells += attribute;
    }
    return imageFile(0, 4000, cells);
}

}  // namespace leavemsg::testing
