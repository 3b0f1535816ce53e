#pragma once

#include "shell/State.h"

namespace leavemsg {

class Console;

inline constexpr const char* MessageFileName = "MESSAGE.TXT";

State runMessageEntry(Session& session);
State runEntryConfirm(Session& session);
State runPostMessageIdle(Session& session);

// Empties the frame's message area (row 7's sender, date and time cells and
// rows 9-15 from column 7) in yellow on black, and leaves those colours set.
void blankMessageArea(Console& console);

}  // namespace leavemsg
