#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace leavemsg {

// The Unicode glyph of each code page 437 code. Code 0 shows as a blank cell.
extern const std::array<char32_t, 256> Cp437Glyphs;

// For a terminal whose character set is not UTF-8 (see GlyphTable.cpp).
extern const std::array<char, 256> Cp437AsciiLookAlikes;
extern const std::array<char, 256> Cp437LineDrawingLetters;

char32_t glyphOf(unsigned char code);
// The glyph of a code as UTF-8 (a view of a table built once).
std::string_view utf8GlyphOf(unsigned char code);
// The code page 437 code of a Unicode character, if the code page has it.
std::optional<unsigned char> cp437CodeOf(char32_t character);

// UTF-8 text of one Unicode character.
std::string utf8Of(char32_t character);

}  // namespace leavemsg
