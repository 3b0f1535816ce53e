#include "screens/MessageArea.h"

#include <cstddef>
#include <string>

#include "console/Console.h"
#include "console/PcColours.h"
#include "screens/ScreenLayout.h"

namespace leavemsg {

namespace {

struct BlankRun {
    int row;
    int column;
    std::size_t length;
};

// The message area's cells, blanked in this order.
constexpr BlankRun MessageAreaRuns[] = {
    {MessageArea::StampRow, MessageArea::SenderColumn, 16},
    {MessageArea::StampRow, MessageArea::DateColumn, 8},
    {MessageArea::StampRow, MessageArea::TimeColumn, 4},
    {9, 7, 68},  {10, 7, 68}, {11, 7, 68}, {12, 7, 68},
    {13, 7, 68}, {14, 7, 68}, {15, 7, 68},  // message lines 1-7, columns 7-74
};

}  // namespace

void blankMessageArea(Console& console) {
    console.setColors(colour::Yellow, colour::Black);
    for (const BlankRun& blank : MessageAreaRuns) {
        console.moveCursor(blank.row, blank.column);
        console.writeLine(std::string(blank.length, ' '));
    }
}

}  // namespace leavemsg
