#pragma once
// Pieces the owner's screens share: texts of blanks, the answer keys, and the blinking message inside the message area
// that waits for a key.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/Key.h"
#include "screens/ScreenLayout.h"
#include "screens/State.h"

namespace leavemsg {

class Console;

std::string blanks(std::size_t count);
// The text followed by blanks up to the length.
std::string padded(std::string_view text, std::size_t length);

// Deletes every stored message; false when there was none (no MESSAGE.TXT).
// A file that will not go is the failure stop (the FileFailure goes on), so
// the owner is never told the messages went while they are still there.
bool deleteStoredMessages();

// Clears the menu line, beeps, writes the text blinking yellow on black at
// row 10, column 16 of the message area and waits for any key. The caller
// blanks the message area afterwards.
void showAreaMessageUntilKey(Session& session, std::string_view text);

}  // namespace leavemsg
