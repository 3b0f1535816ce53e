#pragma once

namespace leavemsg {

class Console;

// Empties the frame's message area (row 7's sender, date and time cells and
// rows 9-15 from column 7) in yellow on black, and leaves those colours set.
void blankMessageArea(Console& console);

}  // namespace leavemsg
