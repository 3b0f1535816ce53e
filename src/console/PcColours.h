#pragma once
// The colour numbers of the PC's colour text screen, as setColors and the
// cells' attribute bytes take them, and their order on ANSI terminals.

#include <array>

namespace leavemsg {

namespace colour {
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, White = 7;
inline constexpr int Grey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
                     LightMagenta = 13, Yellow = 14, BrightWhite = 15;
// A foreground of 16-31 is colour n - 16, blinking.
inline constexpr int BlinkingOffset = 16;
inline constexpr int BlinkingYellow = Yellow + BlinkingOffset;
}  // namespace colour

// The PC numbers its colours 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 white; ANSI terminals (SGR 30-37, terminfo's setaf)
// number them 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white. The order swaps bits 0 and 2, so one table maps either way.
inline constexpr std::array<int, 8> AnsiColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};
inline constexpr const std::array<int, 8>& PcColourOfAnsi = AnsiColourOfPc;

}  // namespace leavemsg
