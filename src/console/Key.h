#pragma once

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

}  // namespace leavemsg
