// The one comparison the screens make of a key with the key they wait for.
#include <gtest/gtest.h>

#include <vector>

#include "support/CaseNames.h"
#include "console/Key.h"

using namespace leavemsg;
using leavemsg::testing::CaseName;

namespace {

struct MatchCase {
    const char* name;
    Key key;
    KeyCode wanted;
    bool matches;
};

class KeyMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeyMatch, IsTheKeyOrNot) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(keyIs(c.key, c.wanted), c.matches);
}

const std::vector<MatchCase> MatchCases = {
    {"capital letter", "L", KeyCode::of('L'), true},
    {"small letter for a capital", "l", KeyCode::of('L'), true},
    {"capital letter for a small", "Y", KeyCode::of('y'), true},
    {"another letter", "K", KeyCode::of('L'), false},
    // Only letters have a case: these differ by the same bit.
    {"at sign is not a grave accent", "`", KeyCode::of('@'), false},
    {"bracket is not a brace", "{", KeyCode::of('['), false},
    {"Enter", keys::character(keys::Enter), KeyCode::of(keys::Enter), true},
    {"Ctrl M is Enter's code", keys::character(13), KeyCode::of(keys::Enter), true},
    {"Ctrl H is Backspace's code", keys::character(8), KeyCode::of(keys::Backspace), true},
    {"Escape is not Enter", keys::character(keys::Escape), KeyCode::of(keys::Enter), false},
    {"Left arrow", keys::extended(keys::ScanLeft), KeyCode::scan(keys::ScanLeft), true},
    {"Right is not Left", keys::extended(keys::ScanRight), KeyCode::scan(keys::ScanLeft), false},
    // Keypad 5's scan code is the code of L, and Home's that of G.
    {"scan code of L is not the letter", keys::extended('L'), KeyCode::of('L'), false},
    {"letter is not the scan code", "g", KeyCode::scan(keys::ScanHome), false},
    {"letter is not its own scan code", "G", KeyCode::scan(keys::ScanHome), false},
    {"no key", "", KeyCode::of('\0'), false},
    {"no key is not Enter", "", KeyCode::of(keys::Enter), false},
    {"a character key of code 0", keys::character('\0'), KeyCode::of('\0'), true},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyMatch, ::testing::ValuesIn(MatchCases), CaseName{});

TEST(KeyCodeOf, TellsTheCodeAndWhetherItIsExtended) {
    EXPECT_EQ(keyCodeOf("a"), KeyCode::of('a'));
    EXPECT_EQ(keyCodeOf(keys::extended(keys::ScanF1)), KeyCode::scan(keys::ScanF1));
    EXPECT_EQ(keyCodeOf(""), std::nullopt);
    EXPECT_EQ(keyCodeOf("ab"), std::nullopt);  // two characters, not code 0 first
}

}  // namespace
