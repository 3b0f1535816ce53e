#pragma once

#include <array>
#include <cstdint>

namespace leavemsg {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr int ScreenCellCount = ScreenRows * ScreenColumns;
inline constexpr int ScreenBytes = ScreenCellCount * 2;  // 4000: one saved screen image

// One text cell as the colour text screen holds it: a code page 437 character
// and an attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;

    int foreground() const { return attribute & 0x0F; }
    int background() const { return (attribute >> 4) & 0x07; }
    bool blinking() const { return (attribute & 0x80) != 0; }

    friend bool operator==(const Cell&, const Cell&) = default;
};

// Attribute byte for a foreground of 0-31 (16-31 blink) and a background of 0-7.
constexpr std::uint8_t makeAttribute(int foreground, int background) {
    const int blink = foreground >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>(blink | ((background & 0x07) << 4) | (foreground & 0x0F));
}

// Cells row by row from row 1, column 1: cell k is at row k / 80 + 1, column k % 80 + 1.
using ScreenCells = std::array<Cell, ScreenCellCount>;

constexpr int cellIndex(int row, int column) { return (row - 1) * ScreenColumns + (column - 1); }

struct CursorState {
    int row = 1;
    int column = 1;
    bool visible = true;
    friend bool operator==(const CursorState&, const CursorState&) = default;
};

}  // namespace leavemsg
