// What each terminal input becomes as a key text.
#include <gtest/gtest.h>

#include <curses.h>

#include <optional>
#include <string>
#include <vector>

#include "console/KeyTable.h"

using namespace leavemsg;

namespace {

struct KeyCase {
    const char* what;
    int getResult;
    wint_t code;
    std::optional<Key> expected;
};

Key ext(int scanCode) { return Key{'\0', static_cast<char>(scanCode)}; }
Key ch(int code) { return Key(1, static_cast<char>(code)); }

const std::vector<KeyCase> KeyCases = {
    {"letter", OK, L'a', ch('a')},
    {"capital letter", OK, L'L', ch('L')},
    {"digit", OK, L'7', ch('7')},
    {"blank", OK, L' ', ch(' ')},
    {"tilde", OK, L'~', ch('~')},
    {"carriage return is Enter", OK, L'\r', ch(13)},
    {"line feed is Enter", OK, L'\n', ch(13)},
    {"keypad Enter", KEY_CODE_YES, KEY_ENTER, ch(13)},
    {"BS is Backspace", OK, 8, ch(8)},
    {"DEL is Backspace", OK, 127, ch(8)},
    {"backspace key", KEY_CODE_YES, KEY_BACKSPACE, ch(8)},
    {"Esc", OK, 27, ch(27)},
    {"Tab", OK, L'\t', ch(9)},
    {"Ctrl+A", OK, 1, ch(1)},
    {"Ctrl+C", OK, 3, ch(3)},
    {"Ctrl+Z", OK, 26, ch(26)},
    {"Ctrl+backslash", OK, 28, ch(28)},
    {"Ctrl+underscore", OK, 31, ch(31)},
    {"F1", KEY_CODE_YES, KEY_F(1), ext(59)},
    {"F5", KEY_CODE_YES, KEY_F(5), ext(63)},
    {"F10", KEY_CODE_YES, KEY_F(10), ext(68)},
    {"F11", KEY_CODE_YES, KEY_F(11), ext(133)},
    {"F12", KEY_CODE_YES, KEY_F(12), ext(134)},
    {"Home", KEY_CODE_YES, KEY_HOME, ext(71)},
    {"Up", KEY_CODE_YES, KEY_UP, ext(72)},
    {"PgUp", KEY_CODE_YES, KEY_PPAGE, ext(73)},
    {"Left", KEY_CODE_YES, KEY_LEFT, ext(75)},
    {"Right", KEY_CODE_YES, KEY_RIGHT, ext(77)},
    {"End", KEY_CODE_YES, KEY_END, ext(79)},
    {"Down", KEY_CODE_YES, KEY_DOWN, ext(80)},
    {"PgDn", KEY_CODE_YES, KEY_NPAGE, ext(81)},
    {"Ins", KEY_CODE_YES, KEY_IC, ext(82)},
    {"Del", KEY_CODE_YES, KEY_DC, ext(83)},
    {"keypad upper left is Home", KEY_CODE_YES, KEY_A1, ext(71)},
    {"keypad lower right is PgDn", KEY_CODE_YES, KEY_C3, ext(81)},
    {"e with acute as its code page 437 code", OK, L'é', ch(130)},
    {"pound sign", OK, L'£', ch(156)},
    {"box drawing character", OK, L'═', ch(205)},
    {"character the code page lacks", OK, L'€', std::nullopt},
    {"character outside the basic plane", OK, 0x1F600, std::nullopt},
    {"code 0", OK, 0, std::nullopt},
    {"F13", KEY_CODE_YES, KEY_F(13), std::nullopt},
    {"mouse event", KEY_CODE_YES, KEY_MOUSE, std::nullopt},
    {"resize", KEY_CODE_YES, KEY_RESIZE, std::nullopt},
    {"no input", ERR, 0, std::nullopt},
};

TEST(KeyTableTest, MapsTerminalInputToKeyTexts) {
    for (const KeyCase& c : KeyCases) {
        EXPECT_EQ(keyFromCurses(c.getResult, c.code), c.expected) << c.what;
    }
}

}  // namespace
