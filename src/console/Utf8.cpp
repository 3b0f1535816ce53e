#include "console/Utf8.h"

namespace leavemsg {

namespace {

// The bytes a lead byte starts, the bits of the character it holds, and the range its first
// continuation byte must be in (which rules out overlong forms, surrogates and anything past
// U+10FFFF); length 0 for a byte no character starts with.
struct Utf8Lead {
    std::size_t length;
    std::uint8_t bits;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

Utf8Lead utf8LeadOf(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x1F, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0x0F, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x0F, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x0F, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x07, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x07, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x07, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

}  // namespace

Utf8Scan scanUtf8(std::span<const std::uint8_t> bytes, bool atEnd) {
    if (bytes[0] < 0x80) return {Utf8Scan::Kind::Character, 1, bytes[0]};
    const Utf8Lead lead = utf8LeadOf(bytes[0]);
    if (lead.length == 0) return {Utf8Scan::Kind::Invalid, 1};
    char32_t character = bytes[0] & lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i == bytes.size()) {
            if (atEnd) return {Utf8Scan::Kind::Invalid, i};
            return {Utf8Scan::Kind::NeedMore};
        }
        const std::uint8_t byte = bytes[i];
        const std::uint8_t low = i == 1 ? lead.secondLow : 0x80;
        const std::uint8_t high = i == 1 ? lead.secondHigh : 0xBF;
        if (byte < low || byte > high) return {Utf8Scan::Kind::Invalid, i};
        character = (character << 6) | (byte & 0x3Fu);
    }
    return {Utf8Scan::Kind::Character, lead.length, character};
}

std::optional<DecodedCharacter> decodeUtf8At(std::span<const std::uint8_t> bytes, std::size_t at) {
    const Utf8Scan scan = scanUtf8(bytes.subspan(at), true);
    if (scan.kind != Utf8Scan::Kind::Character) return std::nullopt;
    return DecodedCharacter{scan.character, scan.length};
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
