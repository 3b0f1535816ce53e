// The one UTF-8 reader, which the key decoder (bytes still arriving), the picture reader
// and the password tool (whole texts) share.
#include "console/Utf8.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/CaseNames.h"

namespace leavemsg {
namespace {

using testing::CaseName;
using Kind = Utf8Scan::Kind;

// Feeds short byte strings to scanUtf8, decodeUtf8 and decodeUtf8At and compares the results.
// scanUtf8 judges just the front of the bytes, and its atEnd flag decides whether a sequence cut
// short is waiting for more or is invalid. The helper makes a view without copying, so the text
// must outlive the span, as the string literals here do.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// character counts only for Kind::Character; other rows leave it 0.
struct ScanCase {
    const char* name;
    std::string_view bytes;
    bool atEnd;
    Kind kind;
    std::size_t length;
    char32_t character = 0;
};

// C3 A9 gives 3 * 64 + 41 = 233, which is é. An invalid length covers the bytes that could still
// have begun a character: E2 82 before A gives 2, E0 80 gives 1. That A is a separate literal
// because a hex escape would swallow it.
const ScanCase ScanCases[] = {
    {"ascii", "A", false, Kind::Character, 1, U'A'},
    {"two bytes", "\xC3\xA9", false, Kind::Character, 2, U'é'},
    {"three bytes", "\xE2\x82\xAC!", false, Kind::Character, 3, U'€'},
    {"four bytes", "\xF0\x9F\x98\x80", false, Kind::Character, 4, U'\U0001F600'},
    {"the last character", "\xF4\x8F\xBF\xBF", true, Kind::Character, 4, U'\U0010FFFF'},
    {"a continuation byte alone", "\x80", false, Kind::Invalid, 1},
    {"an overlong two-byte form", "\xC0\x80", false, Kind::Invalid, 1},
    {"an overlong three-byte form", "\xE0\x80\x80", false, Kind::Invalid, 1},
    {"an overlong four-byte form", "\xF0\x80\x80\x80", false, Kind::Invalid, 1},
    {"a surrogate", "\xED\xA0\x80", false, Kind::Invalid, 1},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, Kind::Invalid, 1},
    {"a lead byte no character has", "\xF5\x80\x80\x80", false, Kind::Invalid, 1},
    {"broken after two bytes", "\xE2\x82" "A", false, Kind::Invalid, 2},
    {"cut short, more to come", "\xE2\x82", false, Kind::NeedMore, 0},
    {"cut short at the end", "\xE2\x82", true, Kind::Invalid, 2},
};

class Utf8ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Utf8ScanTest, ReadsTheFrontOfTheBytes) {
    const ScanCase& c = GetParam();
    const Utf8Scan scan = scanUtf8(bytesOf(c.bytes), c.atEnd);
    EXPECT_EQ(scan.kind, c.kind);
    EXPECT_EQ(scan.length, c.length);
    if (c.kind == Kind::Character) {
        EXPECT_EQ(scan.character, c.character);
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8ScanTest, ::testing::ValuesIn(ScanCases), CaseName{});

TEST(Utf8Test, AWholeTextIsItsCharactersOrNothing) {
    EXPECT_EQ(decodeUtf8(bytesOf("a\xC3\xA9\xE2\x82\xAC")), std::u32string(U"aé€"));
    // An empty text is a valid result, distinct from nullopt.
    EXPECT_EQ(decodeUtf8(bytesOf("")), std::u32string());
    EXPECT_EQ(decodeUtf8(bytesOf("ab\xE2\x82")), std::nullopt);
    EXPECT_EQ(decodeUtf8(bytesOf("ab\xED\xA0\x80")), std::nullopt);
}

TEST(Utf8Test, OneCharacterAtAPlace) {
    const auto bytes = bytesOf("a\xC3\xA9");
    const auto decoded = decodeUtf8At(bytes, 1);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->character, U'é');
    EXPECT_EQ(decoded->length, 2u);
    // Place 2 is A9, a continuation byte, where no character starts.
    EXPECT_FALSE(decodeUtf8At(bytes, 2));
}

}  // namespace
}  // namespace leavemsg
