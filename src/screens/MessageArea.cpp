#include "screens/MessageArea.h"

#include <cstddef>
#include <string>

#include "console/Console.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

struct BlankRun {
    int row;
    int column;
    std::size_t length;
};

namespace area = MessageArea;

// The message area's cells, blanked in this order.
constexpr BlankRun MessageAreaRuns[] = {
    {area::StampRow, area::SenderColumn, area::SenderWidth},
    {area::StampRow, area::DateColumn, area::DateWidth},
    {area::StampRow, area::TimeColumn, area::TimeWidth},
    // message lines 1-7, columns 7-74
    {area::FirstLineRow + 0, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 1, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 2, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 3, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 4, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 5, area::LineColumn, area::LineWidth},
    {area::FirstLineRow + 6, area::LineColumn, area::LineWidth},
};

}  // namespace

void blankMessageArea(Console& console) {
    setPen(console, Pen::FrameValue);
    for (const BlankRun& blank : MessageAreaRuns) writeAt(console, blank.row, blank.column, std::string(blank.length, ' '));
}

}  // namespace leavemsg
