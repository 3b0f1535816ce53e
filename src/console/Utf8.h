#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace leavemsg {

// Strict UTF-8 throughout: no overlong forms, no surrogates, nothing past U+10FFFF.

// The character at the front of bytes that may still be arriving (atEnd: no more will).
// A byte that cannot go on the character makes the bytes before it invalid, so that a
// broken character is dropped as one piece and the byte that broke it starts afresh.
struct Utf8Scan {
    enum class Kind { Character, Invalid, NeedMore } kind;
    std::size_t length = 0;  // Character: its bytes; Invalid: the bytes to drop (at least 1)
    char32_t character = 0;
};
Utf8Scan scanUtf8(std::span<const std::uint8_t> bytes, bool atEnd);

struct DecodedCharacter {
    char32_t character;
    std::size_t length;  // bytes
};

// One character at the given place, or nullopt when the bytes there are not one.
std::optional<DecodedCharacter> decodeUtf8At(std::span<const std::uint8_t> bytes, std::size_t at);

// The characters of a whole UTF-8 text, or nullopt when it is not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes);

}  // namespace leavemsg
