#pragma once
// Where things stand on the 80x25 screen, how wide they are, and the texts
// that more than one screen writes. Rows and columns count from 1.

#include <cstddef>
#include <string_view>

#include "files/MessageRecord.h"

namespace leavemsg {

inline constexpr int CreditRow = 2, CreditColumn = 30;
inline constexpr int DateRow = 4, DateColumn = 13;
inline constexpr int ClockRow = 4, ClockColumn = 66;

// The main frame: fourteen texts of 71 characters for rows 3 to 16, column 5.
inline constexpr int MainFrameTopRow = 3;
inline constexpr int MainFrameColumn = 5;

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
// What a visitor may type: the sender's field fills its cells, a message
// line stops one short of the run, at column 73.
inline constexpr int SenderFieldLength = MessageRecord::SenderLength;
inline constexpr int LineFieldLength = MessageRecord::LineLength;
}  // namespace MessageArea

// The status panel: five label texts for rows 17 to 21, column 5, and the
// place of each value after its label.
inline constexpr int StatusPanelTopRow = 17;
inline constexpr int StatusPanelColumn = 5;
namespace StatusPanel {
inline constexpr int NameRow = 17, NameColumn = 12;
inline constexpr int LocationRow = 18, LocationColumn = 16;
inline constexpr int DepartedRow = 19, DepartedColumn = 19;
inline constexpr int ReturnRow = 20, ReturnColumn = 22;
inline constexpr int ReachRow = 21, ReachColumn = 25;
}  // namespace StatusPanel

// The two hints at the panel's right: the visitor's on row 17, the owner's on
// row 19, both from column 49 (the password prompt's place).
inline constexpr std::string_view LeaveHintText = "Press L to leave a message";
inline constexpr std::string_view MenuHintText = "(Press M for private Menu)";
inline constexpr int LeaveHintRow = 17, MenuHintRow = 19, HintColumn = 49;

// "Number of Messages:" on the panel's and the menu's last row, columns
// 50-68, and the count after it.
inline constexpr std::string_view MessageCountLabel = "Number of Messages:";
inline constexpr int MessageCountRow = 21, MessageCountLabelColumn = 50;
inline constexpr int MessageCountColumn = MessageCountLabelColumn + static_cast<int>(MessageCountLabel.size());

// The private menu's row 17 from column 4 holds the menu line and every
// command's question; rows 17-22 are the menu area. Three widths, each from
// column 4: the menu area (to column 74, the panel's right edge), the menu
// line and the questions padded to it (to 75), and the run of blanks that
// clears the line and anything a command wrote there (to 76).
inline constexpr int MenuLineRow = 17;
inline constexpr int MenuAreaColumn = 4;
inline constexpr int MenuAreaLastRow = 22;
inline constexpr std::size_t MenuAreaWidth = 71;
inline constexpr std::size_t MenuLineWidth = 72;
inline constexpr std::size_t MenuLineClearLength = 73;

// The prompts written over the panel, the menu line and the message area.
// The visitor's prompt on row 17 from column 48 while the form is open, then
// the question: both 28 characters, so each covers the other and the hint.
inline constexpr int EntryPromptRow = LeaveHintRow, EntryPromptColumn = 48;
inline constexpr std::size_t EntryPromptLength = 28;
// The password gate over the owner's hint, the password typed from column 70.
inline constexpr int PasswordPromptRow = MenuHintRow, PasswordPromptColumn = HintColumn;
inline constexpr int PasswordColumn = 70;
// On the menu line: the new password's prompt, the quit warning's question.
inline constexpr int NewPasswordPromptColumn = 6;
inline constexpr int QuitQuestionColumn = 18;
// A message inside the message area that waits for a key.
inline constexpr int AreaMessageRow = 10, AreaMessageColumn = 16;
// The missing splash image's prompt on the cleared screen.
inline constexpr int MissingImageRow = 12, MissingImageColumn = 20;

}  // namespace leavemsg
