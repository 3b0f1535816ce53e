#pragma once

#include "shell/State.h"

namespace leavemsg {

class Console;

inline constexpr const char* MessageFileName = "MESSAGE.TXT";

// The frame's message area: the sender, date and time after the labels of
// row 7, and the seven message lines on rows 9-15 from column 7.
namespace MessageArea {
inline constexpr int StampRow = 7;
inline constexpr int SenderColumn = 24;
inline constexpr int DateColumn = 47;
inline constexpr int TimeColumn = 66;
inline constexpr int FirstLineRow = 9;
inline constexpr int LineColumn = 7;
}  // namespace MessageArea

State runMessageEntry(Session& session);
State runEntryConfirm(Session& session);
State runPostMessageIdle(Session& session);

// Empties the frame's message area (row 7's sender, date and time cells and
// rows 9-15 from column 7) in yellow on black, and leaves those colours set.
void blankMessageArea(Console& console);

}  // namespace leavemsg
