#pragma once
// What each terminal key is as a PC key text: the PC's scan codes for the named keys with
// and without Shift, Ctrl and Alt, and the key texts of typed characters.

#include <optional>
#include <variant>

#include "console/Key.h"

namespace leavemsg {

namespace keys {
// Extended keys the PC has no code for. No PC key uses these scan codes.
inline constexpr unsigned char ScanUnknownSequence = 0xFF;  // a well-formed sequence no table knows
inline constexpr unsigned char ScanAltOther = 0xFE;         // Alt with a character the PC has no Alt code for
inline constexpr unsigned char ScanOtherCharacter = 0xFD;   // a character code page 437 lacks (the euro sign, kana, emoji)
}  // namespace keys

// The keys a terminal names by a control sequence rather than a character.
enum class NamedKey : unsigned char {
    Up, Down, Right, Left, Home, End, PageUp, PageDown, Insert, Delete,
    Begin,    // the keypad's centre key (5 with Num Lock off)
    BackTab,  // Shift+Tab
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20,
};

// A key as a terminal reports it: a named key or a character (Unicode).
using TerminalKey = std::variant<NamedKey, char32_t>;

struct KeyModifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The modifiers of a control sequence's modifier parameter: 1 plus the bits Shift 1, Alt 2,
// Ctrl 4, Meta 8 (taken as Alt), as xterm and the terminals that follow it send them. A
// parameter of 0 or 1 is no modifier.
KeyModifiers modifiersOfParameter(int parameter);

// The PC key text of a terminal key held with the modifiers. A character code page 437 lacks is
// still a key press: keys::ScanOtherCharacter, which no command takes and no field enters. Where the PC has no code for a combination it
// reports the key as it does: Alt before Ctrl before Shift, and the plain key where none of
// them gives a code of its own (Shift+Up is Up).
Key pcKeyOf(TerminalKey key, KeyModifiers modifiers);

// The terminal keys of control sequences: ESC [ <number> ~, ESC [ <letter> and ESC O <final>.
std::optional<NamedKey> namedKeyOfTildeNumber(int number);
std::optional<NamedKey> namedKeyOfCsiFinal(char final);
std::optional<TerminalKey> terminalKeyOfSs3Final(char final);
// The Linux console's ESC [ [ <letter> for F1-F5.
std::optional<NamedKey> namedKeyOfLinuxFunctionFinal(char final);

}  // namespace leavemsg
