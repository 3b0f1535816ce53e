#include "console/KeyTable.h"

#include <curses.h>

#include <array>

#include "console/GlyphTable.h"

namespace leavemsg {

namespace {

// A curses function key and the PC scan code it stands for.
struct ExtendedKey {
    int cursesKey;
    unsigned char scanCode;
};

constexpr std::array<ExtendedKey, 26> ExtendedKeyTable = {{
    {KEY_F(1), keys::ScanF1},
    {KEY_F(2), keys::ScanF1 + 1},
    {KEY_F(3), keys::ScanF1 + 2},
    {KEY_F(4), keys::ScanF1 + 3},
    {KEY_F(5), keys::ScanF1 + 4},
    {KEY_F(6), keys::ScanF1 + 5},
    {KEY_F(7), keys::ScanF1 + 6},
    {KEY_F(8), keys::ScanF1 + 7},
    {KEY_F(9), keys::ScanF1 + 8},
    {KEY_F(10), keys::ScanF1 + 9},
    {KEY_F(11), keys::ScanF11},
    {KEY_F(12), keys::ScanF12},
    {KEY_HOME, keys::ScanHome},
    {KEY_UP, keys::ScanUp},
    {KEY_PPAGE, keys::ScanPageUp},
    {KEY_LEFT, keys::ScanLeft},
    {KEY_RIGHT, keys::ScanRight},
    {KEY_END, keys::ScanEnd},
    {KEY_DOWN, keys::ScanDown},
    {KEY_NPAGE, keys::ScanPageDown},
    {KEY_IC, keys::ScanInsert},
    {KEY_DC, keys::ScanDelete},
    // The keypad's corners, which some terminals report apart from the cursor block.
    {KEY_A1, keys::ScanHome},
    {KEY_A3, keys::ScanPageUp},
    {KEY_C1, keys::ScanEnd},
    {KEY_C3, keys::ScanPageDown},
}};

std::optional<Key> keyFromCharacter(wint_t code) {
    switch (code) {
        case '\r':
        case '\n':
            return keys::character(keys::Enter);
        case 8:
        case 127:  // most terminals send DEL for the backspace key
            return keys::character(keys::Backspace);
        default:
            break;
    }
    // Control codes (Tab, Esc, Ctrl+letter, Ctrl+\ ...) and ASCII stand for themselves.
    if (code >= 1 && code <= 126) return keys::character(static_cast<char>(code));
    const auto cp437 = cp437CodeOf(static_cast<char32_t>(code));
    if (!cp437) return std::nullopt;
    return keys::character(static_cast<char>(*cp437));
}

std::optional<Key> keyFromFunctionKey(wint_t code) {
    if (code == KEY_ENTER) return keys::character(keys::Enter);
    if (code == KEY_BACKSPACE) return keys::character(keys::Backspace);
    for (const auto& entry : ExtendedKeyTable) {
        if (static_cast<wint_t>(entry.cursesKey) == code) return keys::extended(entry.scanCode);
    }
    return std::nullopt;
}

}  // namespace

std::optional<Key> keyFromCurses(int getResult, wint_t code) {
    if (getResult == OK) return keyFromCharacter(code);
    if (getResult == KEY_CODE_YES) return keyFromFunctionKey(code);
    return std::nullopt;
}

}  // namespace leavemsg
