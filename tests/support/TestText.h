#pragma once
// Texts the tests build their expected rows and inputs from. This is the one
// home of these helpers: a test file uses them instead of keeping a copy.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace leavemsg::testing {

inline std::string blanks(std::size_t count) { return std::string(count, ' '); }

// The text with blanks after it up to `length`; a longer text stays whole.
inline std::string padTo(std::string_view text, std::size_t length) {
    std::string padded(text);
    if (padded.size() < length) padded.append(length - padded.size(), ' ');
    return padded;
}

// The piece `times` times over ("─" 17 times is a row of a box).
inline std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) out += piece;
    return out;
}

// The bytes of a text, for readers that take raw bytes.
inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A text of the given byte values, for bytes that read badly as literals.
inline std::string bytesOf(std::initializer_list<int> codes) {
    std::string bytes;
    for (int code : codes) bytes += static_cast<char>(code);
    return bytes;
}

}  // namespace leavemsg::testing
