#include "console/Utf8.h"

namespace leavemsg {

std::optional<DecodedCharacter> decodeUtf8At(std::span<const std::uint8_t> bytes, std::size_t at) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) return DecodedCharacter{lead, 1};
    std::size_t length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, character = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, character = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, character = lead & 0x07u, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > bytes.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t next = bytes[at + k];
        if ((next & 0xC0) != 0x80) return std::nullopt;
        character = (character << 6) | (next & 0x3Fu);
    }
    if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
        return std::nullopt;
    }
    return DecodedCharacter{character, length};
}

std::optional<std::u32string> decodeUtf8(std::span<const std::uint8_t> bytes) {
    std::u32string text;
    for (std::size_t at = 0; at < bytes.size();) {
        const auto decoded = decodeUtf8At(bytes, at);
        if (!decoded) return std::nullopt;
        text += decoded->character;
        at += decoded->length;
    }
    return text;
}

}  // namespace leavemsg
