// What each terminal key, alone or with Shift, Ctrl and Alt, is as a PC key text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/KeyTable.h"

using namespace leavemsg;

namespace {

Key ext(int scanCode) { return keys::extended(static_cast<unsigned char>(scanCode)); }
Key ch(int code) { return keys::character(static_cast<char>(code)); }

constexpr KeyModifiers None{};
constexpr KeyModifiers Shift{.shift = true};
constexpr KeyModifiers Alt{.alt = true};
constexpr KeyModifiers Ctrl{.ctrl = true};
constexpr KeyModifiers CtrlShift{.shift = true, .ctrl = true};
constexpr KeyModifiers CtrlAlt{.alt = true, .ctrl = true};

struct KeyCase {
    const char* what;
    TerminalKey key;
    KeyModifiers modifiers;
    std::optional<Key> expected;
};

TerminalKey character(char32_t c) { return TerminalKey{c}; }

const std::vector<KeyCase> KeyCases = {
    {"letter", character('a'), None, ch('a')},
    {"capital letter", character('L'), None, ch('L')},
    {"digit", character('7'), None, ch('7')},
    {"blank", character(' '), None, ch(' ')},
    {"tilde", character('~'), None, ch('~')},
    {"carriage return is Enter", character('\r'), None, ch(13)},
    {"line feed is Ctrl J, told apart from Enter", character('\n'), None, ch(10)},
    {"BS is Backspace", character(8), None, ch(8)},
    {"DEL is Backspace", character(127), None, ch(8)},
    {"Esc", character(27), None, ch(27)},
    {"Tab", character('\t'), None, ch(9)},
    {"Ctrl+A", character(1), None, ch(1)},
    {"Ctrl+C", character(3), None, ch(3)},
    {"Ctrl+Z", character(26), None, ch(26)},
    {"Ctrl+backslash", character(28), None, ch(28)},
    {"Ctrl+underscore", character(31), None, ch(31)},
    {"code 0 is the PC's Ctrl+2", character(0), None, ext(3)},
    {"F1", NamedKey::F1, None, ext(59)},
    {"F5", NamedKey::F5, None, ext(63)},
    {"F10", NamedKey::F10, None, ext(68)},
    {"F11", NamedKey::F11, None, ext(133)},
    {"F12", NamedKey::F12, None, ext(134)},
    {"F13 is the Linux console's Shift+F3", NamedKey::F13, None, ext(86)},
    {"F20 is the Linux console's Shift+F10", NamedKey::F20, None, ext(93)},
    {"Home", NamedKey::Home, None, ext(71)},
    {"Up", NamedKey::Up, None, ext(72)},
    {"PgUp", NamedKey::PageUp, None, ext(73)},
    {"Left", NamedKey::Left, None, ext(75)},
    {"keypad centre", NamedKey::Begin, None, ext(76)},
    {"Right", NamedKey::Right, None, ext(77)},
    {"End", NamedKey::End, None, ext(79)},
    {"Down", NamedKey::Down, None, ext(80)},
    {"PgDn", NamedKey::PageDown, None, ext(81)},
    {"Ins", NamedKey::Insert, None, ext(82)},
    {"Del", NamedKey::Delete, None, ext(83)},
    {"Shift+Tab", NamedKey::BackTab, None, ext(15)},
    {"e with acute as its code page 437 code", character(U'é'), None, ch(130)},
    {"pound sign", character(U'£'), None, ch(156)},
    {"box drawing character", character(U'═'), None, ch(205)},
    {"character the code page lacks", character(U'€'), None, ext(keys::ScanOtherCharacter)},
    {"character outside the basic plane", character(0x1F600), None, ext(keys::ScanOtherCharacter)},
    {"glyph of code 13 is no Enter", character(U'♪'), None, ext(keys::ScanOtherCharacter)},
    {"glyph of code 1 is no Ctrl+A", character(U'☺'), None, ext(keys::ScanOtherCharacter)},
    // With modifiers: the PC's own codes, Alt before Ctrl before Shift
    {"Shift+F1", NamedKey::F1, Shift, ext(84)},
    {"Ctrl+F1", NamedKey::F1, Ctrl, ext(94)},
    {"Alt+F1", NamedKey::F1, Alt, ext(104)},
    {"Shift+F12", NamedKey::F12, Shift, ext(136)},
    {"Ctrl+F11", NamedKey::F11, Ctrl, ext(137)},
    {"Alt+F12", NamedKey::F12, Alt, ext(140)},
    {"Ctrl+Shift+F2 is Ctrl+F2", NamedKey::F2, CtrlShift, ext(95)},
    {"Ctrl+Alt+F2 is Alt+F2", NamedKey::F2, CtrlAlt, ext(105)},
    {"Shift+Up is Up", NamedKey::Up, Shift, ext(72)},
    {"Ctrl+Up", NamedKey::Up, Ctrl, ext(141)},
    {"Ctrl+Down", NamedKey::Down, Ctrl, ext(145)},
    {"Ctrl+Left", NamedKey::Left, Ctrl, ext(115)},
    {"Ctrl+Right", NamedKey::Right, Ctrl, ext(116)},
    {"Ctrl+Home", NamedKey::Home, Ctrl, ext(119)},
    {"Ctrl+End", NamedKey::End, Ctrl, ext(117)},
    {"Ctrl+PgUp", NamedKey::PageUp, Ctrl, ext(132)},
    {"Ctrl+PgDn", NamedKey::PageDown, Ctrl, ext(118)},
    {"Ctrl+Ins", NamedKey::Insert, Ctrl, ext(146)},
    {"Ctrl+Del", NamedKey::Delete, Ctrl, ext(147)},
    {"Alt+Up", NamedKey::Up, Alt, ext(152)},
    {"Alt+Del", NamedKey::Delete, Alt, ext(163)},
    {"Ctrl+keypad centre", NamedKey::Begin, Ctrl, ext(143)},
    {"Alt+x", character('x'), Alt, ext(45)},
    {"Alt+Shift+X is Alt+X", character('X'), Alt, ext(45)},
    {"Alt+q first of its row", character('q'), Alt, ext(16)},
    {"Alt+m last letter of its row", character('m'), Alt, ext(50)},
    {"Alt+1", character('1'), Alt, ext(120)},
    {"Alt+0", character('0'), Alt, ext(129)},
    {"Alt+=", character('='), Alt, ext(131)},
    {"Alt+backslash", character('\\'), Alt, ext(43)},
    {"Alt+slash", character('/'), Alt, ext(53)},
    {"Alt+Esc", character(27), Alt, ext(1)},
    {"Alt+Backspace", character(127), Alt, ext(14)},
    {"Alt+Enter", character('\r'), Alt, ext(28)},
    {"Alt+Tab", character('\t'), Alt, ext(165)},
    {"Shift+Tab as a character with Shift", character('\t'), Shift, ext(15)},
    {"Ctrl+Tab", character('\t'), Ctrl, ext(148)},
    {"Alt with a character the PC has no code for", character('!'), Alt, ext(keys::ScanAltOther)},
    {"Alt with a character beyond ASCII", character(U'é'), Alt, ext(keys::ScanAltOther)},
    {"Ctrl+a is code 1", character('a'), Ctrl, ch(1)},
    {"Ctrl+[ is Esc", character('['), Ctrl, ch(27)},
    {"Ctrl+Space is NUL, the PC's Ctrl+2", character(' '), Ctrl, ext(3)},
    {"Ctrl with a digit is the digit", character('5'), Ctrl, ch('5')},
    {"Shift with a character is the character", character('A'), Shift, ch('A')},
};

TEST(KeyTableTest, MapsTerminalKeysToPcKeyTexts) {
    for (const KeyCase& c : KeyCases) {
        EXPECT_EQ(pcKeyOf(c.key, c.modifiers), c.expected) << c.what;
    }
}

TEST(KeyTableTest, ModifierParametersAsXtermSendsThem) {
    struct ParameterCase {
        int parameter;
        bool shift, alt, ctrl;
    };
    const std::vector<ParameterCase> cases = {
        {0, false, false, false}, {1, false, false, false}, {2, true, false, false},
        {3, false, true, false},  {4, true, true, false},   {5, false, false, true},
        {6, true, false, true},   {7, false, true, true},   {8, true, true, true},
        {9, false, true, false},  // Meta, taken as Alt
    };
    for (const ParameterCase& c : cases) {
        const KeyModifiers modifiers = modifiersOfParameter(c.parameter);
        EXPECT_EQ(modifiers.shift, c.shift) << c.parameter;
        EXPECT_EQ(modifiers.alt, c.alt) << c.parameter;
        EXPECT_EQ(modifiers.ctrl, c.ctrl) << c.parameter;
    }
}

// The keypad's corners in application mode (terminfo's ka1, ka3, kc1, kc3) are its digits:
// with Num Lock on they are what the key is labelled with.
TEST(KeyTableTest, KeypadInApplicationModeIsItsCharacters) {
    EXPECT_EQ(terminalKeyOfSs3Final('w'), character('7'));  // keypad upper left
    EXPECT_EQ(terminalKeyOfSs3Final('y'), character('9'));  // keypad upper right
    EXPECT_EQ(terminalKeyOfSs3Final('q'), character('1'));  // keypad lower left
    EXPECT_EQ(terminalKeyOfSs3Final('s'), character('3'));  // keypad lower right
    EXPECT_EQ(terminalKeyOfSs3Final('M'), character('\r'));  // keypad Enter
    EXPECT_EQ(terminalKeyOfSs3Final('P'), TerminalKey{NamedKey::F1});
    EXPECT_EQ(terminalKeyOfSs3Final('Z'), std::nullopt);  // Shift+Tab only comes as ESC [ Z
}

TEST(KeyTableTest, TildeNumbers) {
    EXPECT_EQ(namedKeyOfTildeNumber(1), NamedKey::Home);  // the VT220's Find
    EXPECT_EQ(namedKeyOfTildeNumber(4), NamedKey::End);   // the VT220's Select
    EXPECT_EQ(namedKeyOfTildeNumber(15), NamedKey::F5);
    EXPECT_EQ(namedKeyOfTildeNumber(17), NamedKey::F6);   // 16 is no key
    EXPECT_EQ(namedKeyOfTildeNumber(16), std::nullopt);
    EXPECT_EQ(namedKeyOfTildeNumber(24), NamedKey::F12);
    EXPECT_EQ(namedKeyOfTildeNumber(34), NamedKey::F20);
    EXPECT_EQ(namedKeyOfTildeNumber(35), std::nullopt);
}

}  // namespace
