#pragma once
// Where things stand on the 80x25 screen, for the places that more than one
// screen writes. Rows and columns count from 1.

namespace leavemsg {

inline constexpr int CreditRow = 2, CreditColumn = 30;
inline constexpr int DateRow = 4, DateColumn = 13;
inline constexpr int ClockRow = 4, ClockColumn = 66;
// The number after "Number of Messages:" on the panel's and the menu's last row.
inline constexpr int MessageCountRow = 21, MessageCountColumn = 69;

// The frame's message area: the sender, date and time after the labels of
// row 7, and the seven message lines on rows 9-15 from column 7, each with
// the cells it may fill (a line's run ends at column 74, inside the frame).
namespace MessageArea {
inline constexpr int StampRow = 7;
inline constexpr int SenderColumn = 24, SenderWidth = 16;
inline constexpr int DateColumn = 47, DateWidth = 8;
inline constexpr int TimeColumn = 66, TimeWidth = 4;
inline constexpr int FirstLineRow = 9;
inline constexpr int LineColumn = 7, LineWidth = 68;
}  // namespace MessageArea

}  // namespace leavemsg
