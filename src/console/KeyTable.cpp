#include "console/KeyTable.h"

#include <array>
#include <string_view>

#include "console/GlyphTable.h"

namespace leavemsg {

namespace {

// The PC's scan codes of a named key alone and with Shift, Ctrl or Alt (enhanced keyboard,
// BIOS keyboard services). Where the PC gives a combination no code of its own, the column
// repeats the code it does give.
struct PcCodes {
    NamedKey key;
    unsigned char plain;
    unsigned char shift;
    unsigned char ctrl;
    unsigned char alt;
};

constexpr std::array<PcCodes, 32> PcCodesOfNamedKeys = {{
    {NamedKey::Up, keys::ScanUp, keys::ScanUp, 141, 152},
    {NamedKey::Down, keys::ScanDown, keys::ScanDown, 145, 160},
    {NamedKey::Right, keys::ScanRight, keys::ScanRight, 116, 157},
    {NamedKey::Left, keys::ScanLeft, keys::ScanLeft, 115, 155},
    {NamedKey::Home, keys::ScanHome, keys::ScanHome, 119, 151},
    {NamedKey::End, keys::ScanEnd, keys::ScanEnd, 117, 159},
    {NamedKey::PageUp, keys::ScanPageUp, keys::ScanPageUp, 132, 153},
    {NamedKey::PageDown, keys::ScanPageDown, keys::ScanPageDown, 118, 161},
    {NamedKey::Insert, keys::ScanInsert, keys::ScanInsert, 146, 162},
    {NamedKey::Delete, keys::ScanDelete, keys::ScanDelete, 147, 163},
    {NamedKey::Begin, 76, 76, 143, 76},
    {NamedKey::BackTab, 15, 15, 148, 165},
    {NamedKey::F1, 59, 84, 94, 104},
    {NamedKey::F2, 60, 85, 95, 105},
    {NamedKey::F3, 61, 86, 96, 106},
    {NamedKey::F4, 62, 87, 97, 107},
    {NamedKey::F5, 63, 88, 98, 108},
    {NamedKey::F6, 64, 89, 99, 109},
    {NamedKey::F7, 65, 90, 100, 110},
    {NamedKey::F8, 66, 91, 101, 111},
    {NamedKey::F9, 67, 92, 102, 112},
    {NamedKey::F10, 68, 93, 103, 113},
    {NamedKey::F11, keys::ScanF11, 135, 137, 139},
    {NamedKey::F12, keys::ScanF12, 136, 138, 140},
    // The PC has no F13-F20. The Linux console's keymap sends them for Shift+F3 to Shift+F10,
    // so that is what they stand for.
    {NamedKey::F13, 86, 86, 96, 106},
    {NamedKey::F14, 87, 87, 97, 107},
    {NamedKey::F15, 88, 88, 98, 108},
    {NamedKey::F16, 89, 89, 99, 109},
    {NamedKey::F17, 90, 90, 100, 110},
    {NamedKey::F18, 91, 91, 101, 111},
    {NamedKey::F19, 92, 92, 102, 112},
    {NamedKey::F20, 93, 93, 103, 113},
}};

// ESC [ <number> ~ (VT220 and its followers; 1 and 4 are Find and Select there).
struct TildeKey {
    int number;
    NamedKey key;
};
constexpr std::array<TildeKey, 28> TildeKeys = {{
    {1, NamedKey::Home},   {2, NamedKey::Insert}, {3, NamedKey::Delete}, {4, NamedKey::End},
    {5, NamedKey::PageUp}, {6, NamedKey::PageDown}, {7, NamedKey::Home}, {8, NamedKey::End},
    {11, NamedKey::F1},    {12, NamedKey::F2},    {13, NamedKey::F3},    {14, NamedKey::F4},
    {15, NamedKey::F5},    {17, NamedKey::F6},    {18, NamedKey::F7},    {19, NamedKey::F8},
    {20, NamedKey::F9},    {21, NamedKey::F10},   {23, NamedKey::F11},   {24, NamedKey::F12},
    {25, NamedKey::F13},   {26, NamedKey::F14},   {28, NamedKey::F15},   {29, NamedKey::F16},
    {31, NamedKey::F17},   {32, NamedKey::F18},   {33, NamedKey::F19},   {34, NamedKey::F20},
}};

// The final letter of ESC [ <letter> and ESC O <letter> for named keys. G is the Linux
// console's keypad centre; P-S are F1-F4 as xterm sends them.
struct LetterKey {
    char final;
    NamedKey key;
};
constexpr std::array<LetterKey, 13> LetterKeys = {{
    {'A', NamedKey::Up},   {'B', NamedKey::Down},  {'C', NamedKey::Right}, {'D', NamedKey::Left},
    {'H', NamedKey::Home}, {'F', NamedKey::End},   {'E', NamedKey::Begin}, {'G', NamedKey::Begin},
    {'Z', NamedKey::BackTab}, {'P', NamedKey::F1}, {'Q', NamedKey::F2},    {'R', NamedKey::F3},
    {'S', NamedKey::F4},
}};

constexpr std::array<LetterKey, 5> LinuxFunctionKeys = {{
    {'A', NamedKey::F1}, {'B', NamedKey::F2}, {'C', NamedKey::F3}, {'D', NamedKey::F4}, {'E', NamedKey::F5},
}};

// The keypad in application mode: ESC O <final> for each key's character.
struct KeypadKey {
    char final;
    char character;
};
constexpr std::array<KeypadKey, 20> KeypadKeys = {{
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'},
    {'w', '7'}, {'x', '8'}, {'y', '9'}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'}, {'o', '/'}, {'X', '='}, {'M', keys::Enter}, {'I', keys::Tab}, {' ', ' '},
}};

// The PC's Alt scan codes follow the rows of its keyboard: Alt+Q is 16, Alt+W 17 and so on.
struct AltRow {
    std::string_view characters;
    unsigned char firstScanCode;
};
constexpr std::array<AltRow, 4> AltRows = {{
    {"qwertyuiop[]", 16},
    {"asdfghjkl;'`", 30},
    {"\\zxcvbnm,./", 43},
    {"1234567890-=", 120},
}};

// Alt with a control key (Alt+Tab is in the table's Shift+Tab row).
constexpr unsigned char ScanAltEscape = 1;
constexpr unsigned char ScanAltBackspace = 14;
constexpr unsigned char ScanAltEnter = 28;
// NUL, which terminals send for Ctrl+@ and Ctrl+Space: the PC's Ctrl+2 (Ctrl+@) key.
constexpr unsigned char ScanCtrlAt = 3;

// Alt for one of the PC's key extension codes; ScanAltOther for the rest.
unsigned char altScanCodeOf(char32_t character) {
    switch (character) {
        case keys::Escape: return ScanAltEscape;
        case keys::Backspace:
        case 127: return ScanAltBackspace;
        case keys::Enter: return ScanAltEnter;
        default: break;
    }
    if (character >= 'A' && character <= 'Z') character = character - 'A' + 'a';  // Alt+Shift+X is Alt+X
    if (character < 128) {
        for (const AltRow& row : AltRows) {
            const auto at = row.characters.find(static_cast<char>(character));
            if (at != std::string_view::npos) return static_cast<unsigned char>(row.firstScanCode + at);
        }
    }
    return keys::ScanAltOther;
}

// A character typed alone.
Key plainKeyOf(char32_t character) {
    switch (character) {
        case 0: return keys::extended(ScanCtrlAt);
        case 127: return keys::character(keys::Backspace);  // most terminals send DEL for the backspace key
        default: break;
    }
    // Control codes (Enter is CR, Ctrl+J is 10) and ASCII stand for themselves.
    if (character < 128) return keys::character(static_cast<char>(character));
    // Beyond ASCII only the code page's upper half: its glyphs for the control codes (a note
    // for 13, a house for 127) would otherwise arrive as Enter or Backspace.
    const auto cp437 = cp437CodeOf(character);
    if (!cp437 || *cp437 < 128) return keys::extended(keys::ScanOtherCharacter);
    return keys::character(static_cast<char>(*cp437));
}

// Ctrl with a character: the control code where there is one (Ctrl+A is 1, Ctrl+[ is Esc).
Key ctrlKeyOf(char32_t character) {
    if (character >= 'a' && character <= 'z') character = character - 'a' + 'A';
    if ((character >= '@' && character <= '_') || character == ' ') return plainKeyOf(character & 0x1F);
    return plainKeyOf(character);
}

Key namedKeyOf(NamedKey key, KeyModifiers modifiers);

Key characterKeyOf(char32_t character, KeyModifiers modifiers) {
    const bool modified = modifiers.alt || modifiers.ctrl || modifiers.shift;
    // Tab with a modifier is a key of its own: Shift+Tab, Ctrl+Tab, Alt+Tab.
    if (character == keys::Tab && modified) return namedKeyOf(NamedKey::BackTab, modifiers);
    if (modifiers.alt) return keys::extended(altScanCodeOf(character));
    if (modifiers.ctrl) return ctrlKeyOf(character);
    return plainKeyOf(character);
}

Key namedKeyOf(NamedKey key, KeyModifiers modifiers) {
    for (const PcCodes& codes : PcCodesOfNamedKeys) {
        if (codes.key != key) continue;
        if (modifiers.alt) return keys::extended(codes.alt);
        if (modifiers.ctrl) return keys::extended(codes.ctrl);
        if (modifiers.shift) return keys::extended(codes.shift);
        return keys::extended(codes.plain);
    }
    return keys::extended(keys::ScanUnknownSequence);
}

}  // namespace

KeyModifiers modifiersOfParameter(int parameter) {
    if (parameter <= 1) return {};
    const int bits = parameter - 1;
    return {.shift = (bits & 1) != 0, .alt = (bits & (2 | 8)) != 0, .ctrl = (bits & 4) != 0};
}

Key pcKeyOf(TerminalKey key, KeyModifiers modifiers) {
    if (const auto* named = std::get_if<NamedKey>(&key)) return namedKeyOf(*named, modifiers);
    return characterKeyOf(std::get<char32_t>(key), modifiers);
}

std::optional<NamedKey> namedKeyOfTildeNumber(int number) {
    for (const TildeKey& entry : TildeKeys) {
        if (entry.number == number) return entry.key;
    }
    return std::nullopt;
}

std::optional<NamedKey> namedKeyOfCsiFinal(char final) {
    for (const LetterKey& entry : LetterKeys) {
        if (entry.final == final) return entry.key;
    }
    return std::nullopt;
}

std::optional<NamedKey> namedKeyOfLinuxFunctionFinal(char final) {
    for (const LetterKey& entry : LinuxFunctionKeys) {
        if (entry.final == final) return entry.key;
    }
    return std::nullopt;
}

std::optional<TerminalKey> terminalKeyOfSs3Final(char final) {
    for (const KeypadKey& entry : KeypadKeys) {
        if (entry.final == final) return TerminalKey{static_cast<char32_t>(entry.character)};
    }
    if (auto named = namedKeyOfCsiFinal(final); named && *named != NamedKey::BackTab) return TerminalKey{*named};
    return std::nullopt;
}

}  // namespace leavemsg
