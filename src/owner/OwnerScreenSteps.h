#pragma once
// Pieces the owner's screens share: where the menu area stands, texts of
// blanks, the answer keys, and the blinking message inside the message area
// that waits for a key.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/Key.h"
#include "screens/State.h"

namespace leavemsg {

class Console;

// The private menu's row 17 from column 4 holds the menu line and every
// command's question; rows 17-22 are the menu area.
inline constexpr int MenuLineRow = 17;
inline constexpr int MenuAreaColumn = 4;
inline constexpr int MenuAreaLastRow = 22;
// A run of blanks this long clears the menu line and anything a command wrote there.
inline constexpr std::size_t MenuLineClearLength = 73;

std::string blanks(std::size_t count);
// The text followed by blanks up to the length.
std::string padded(std::string_view text, std::size_t length);

// True for the one-letter key in either case; the letter is given in upper case.
bool isLetterKey(const Key& key, char upperCaseLetter);

// Clears the menu line, beeps, writes the text blinking yellow on black at
// row 10, column 16 of the message area and waits for any key. The caller
// blanks the message area afterwards.
void showAreaMessageUntilKey(Session& session, std::string_view text);

}  // namespace leavemsg
