#pragma once

#include <optional>
#include <string>

namespace leavemsg {

// A key is a text: one character for a key that has one (Enter 13, Backspace 8,
// Esc 27, Ctrl+letter 1-26, a code page 437 character), or two characters for
// an extended key: code 0 followed by the PC scan code. No key is the empty text.
using Key = std::string;

namespace keys {
inline constexpr char Enter = 13;
inline constexpr char Backspace = 8;
inline constexpr char Escape = 27;
inline constexpr char Tab = 9;

inline constexpr unsigned char ScanF1 = 59;   // F1-F10 are 59-68
inline constexpr unsigned char ScanF11 = 133;
inline constexpr unsigned char ScanF12 = 134;
inline constexpr unsigned char ScanHome = 71;
inline constexpr unsigned char ScanUp = 72;
inline constexpr unsigned char ScanPageUp = 73;
inline constexpr unsigned char ScanLeft = 75;
inline constexpr unsigned char ScanRight = 77;
inline constexpr unsigned char ScanEnd = 79;
inline constexpr unsigned char ScanDown = 80;
inline constexpr unsigned char ScanPageDown = 81;
inline constexpr unsigned char ScanInsert = 82;
inline constexpr unsigned char ScanDelete = 83;

inline Key character(char c) { return Key(1, c); }
inline Key extended(unsigned char scanCode) {
    return Key{'\0', static_cast<char>(scanCode)};
}
inline bool isExtended(const Key& key) { return key.size() == 2 && key[0] == '\0'; }
}  // namespace keys

// A key as the screens compare it: a character code, or the scan code of an
// extended key.
struct KeyCode {
    unsigned char code = 0;
    bool extended = false;

    static constexpr KeyCode of(char c) { return {static_cast<unsigned char>(c), false}; }
    static constexpr KeyCode scan(unsigned char scanCode) { return {scanCode, true}; }
    friend constexpr bool operator==(KeyCode, KeyCode) = default;
};

// The code of a key text; none for no key (the empty text) or a text that is
// not a key.
inline std::optional<KeyCode> keyCodeOf(const Key& key) {
    if (key.size() == 1) return KeyCode::of(key[0]);
    if (keys::isExtended(key)) return KeyCode::scan(static_cast<unsigned char>(key[1]));
    return std::nullopt;
}

// The one comparison of a key with the key a screen waits for. A letter is
// the same key in either case, as every answer and command letter is taken.
inline bool keyIs(const Key& key, KeyCode wanted) {
    const std::optional<KeyCode> code = keyCodeOf(key);
    if (!code) return false;
    if (*code == wanted) return true;
    const auto isLetter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    constexpr unsigned char CaseBit = 0x20;
    return !wanted.extended && !code->extended && isLetter(wanted.code) &&
           static_cast<unsigned char>(code->code ^ CaseBit) == wanted.code;
}

}  // namespace leavemsg
