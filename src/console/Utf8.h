#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace leavemsg {

struct DecodedCharacter {
    char32_t character;
    std::size_t length;  // bytes
};

// One character of strict UTF-8 at the given place (no overlong forms, no
// surrogates, nothing past U+10FFFF), or nullopt when the bytes there are not one.
std::optional<DecodedCharacter> decodeUtf8At(std::span<const std::uint8_t> bytes, std::size_t at);

// The characters of a whole UTF-8 text, or nullopt when it is not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes);

}  // namespace leavemsg
