#include "shell/MainScreen.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "Version.h"
#include "console/BoxDrawing.h"
#include "console/Console.h"
#include "screens/ClockLoop.h"
#include "screens/OwnerStatusPanel.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"

namespace leavemsg {

namespace {

using namespace box;

std::string blanks(std::size_t count) { return std::string(count, ' '); }
std::string run(char c, std::size_t count) { return std::string(count, c); }

std::string join(std::initializer_list<std::string> parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
}

std::string frameBodyRow() {
    return join({run(DoubleVertical, 1), blanks(69), run(DoubleVertical, 1)});
}

}  // namespace

const std::array<std::string, 14> MainFrameRows = {
    // row 3: the top edge, with the title tab hanging from it between columns 30 and 48
    join({run(DoubleTopLeft, 1), run(DoubleHorizontal, 24), run(DoubleHorizontalSingleDown, 1),
          run(DoubleHorizontal, 17), run(DoubleHorizontalSingleDown, 1), run(DoubleHorizontal, 26),
          run(DoubleTopRight, 1)}),
    // row 4: date label, title, time label
    join({run(DoubleVertical, 1), " DATE:", blanks(18), run(SingleVertical, 1), " LEAVE A MESSAGE ",
          run(SingleVertical, 1), blanks(11), "TIME:", blanks(10), run(DoubleVertical, 1)}),
    // row 5: the bottom of the title tab
    join({run(DoubleVertical, 1), blanks(24), run(SingleBottomLeft, 1), run(SingleHorizontal, 17),
          run(SingleBottomRight, 1), blanks(26), run(DoubleVertical, 1)}),
    // row 6: the line between the header and the message area
    join({run(DoubleVerticalSingleRight, 1), run(SingleHorizontal, 69), run(DoubleVerticalSingleLeft, 1)}),
    // row 7: the sender's labels
    join({run(DoubleVertical, 1), " Message Left By:", blanks(18), "Date:", blanks(14), "Time:",
          blanks(10), run(DoubleVertical, 1)}),
    // rows 8-15: the message area's blank body
    frameBodyRow(), frameBodyRow(), frameBodyRow(), frameBodyRow(),
    frameBodyRow(), frameBodyRow(), frameBodyRow(), frameBodyRow(),
    // row 16: the bottom edge
    join({run(DoubleBottomLeft, 1), run(DoubleHorizontal, 69), run(DoubleBottomRight, 1)}),
};

const std::array<std::string, 5> StatusPanelTexts = {
    " Name:" + blanks(38) + "Press L to leave a message",
    " Location:",
    " Departed at:" + blanks(31) + "(Press M for private Menu)",
    " Will Return at:",
    " Can be reached at:" + blanks(26) + "Number of Messages:" + blanks(6),
};

const std::string CreditLine = std::string("  leavemsg  ") + CreditVersionText + "  ";

namespace {

// The owner types the panel: name, location, then the departure time is
// stamped and the count shown, then return time and reachable place.
void runStatusEntry(Session& session) {
    Console& console = session.console;
    OwnerStatus& status = session.run.ownerStatus;
    console.setColors(14, 4);
    console.moveCursor(17, 12);
    status.ownerName = console.readLine("");
    console.moveCursor(18, 16);
    status.ownerLocation = console.readLine("");
    console.setCursorVisible(false);
    console.moveCursor(19, 19);
    console.writeLine(session.run.timeText);
    status.departedAt = session.run.timeText;
    console.moveCursor(MessageCountRow, MessageCountColumn);
    console.writeNumber(session.run.messageCount);
    console.moveCursor(20, 22);
    status.willReturnAt = console.readLine("");
    console.moveCursor(21, 25);
    status.reachableAt = console.readLine("");
}

}  // namespace

State runIdleScreenFullDraw(Session& session) {
    Console& console = session.console;
    for (std::size_t i = 0; i < MainFrameRows.size(); ++i) {
        console.moveCursor(MainFrameTopRow + static_cast<int>(i), MainFrameColumn);
        console.writeLine(MainFrameRows[i]);
    }
    return State::IdleScreenPanelRedraw;
}

State runIdleScreenPanelRedraw(Session& session) {
    Console& console = session.console;
    // A status set with the owner's tool while another screen was up shows now.
    takeStatusChange(session);
    console.setColors(15, 4);
    console.moveCursor(StatusPanelTopRow, StatusPanelColumn);
    console.setCursorVisible(true);
    for (std::size_t i = 0; i < StatusPanelTexts.size(); ++i) {
        console.moveCursor(StatusPanelTopRow + static_cast<int>(i), StatusPanelColumn);
        console.writeLine(StatusPanelTexts[i]);
    }
    console.moveCursor(CreditRow, CreditColumn);
    console.writeLine(CreditLine);

    console.setColors(14);
    for (const PanelValue& value : PanelValues) {
        console.moveCursor(value.row, value.column);
        console.writeLine(session.run.ownerStatus.*value.member);
    }
    // A status set with the owner's tool is never asked for, even with an empty name.
    if (session.run.ownerStatus.ownerName.empty() && !session.run.ownerStatus.preset) {
        runStatusEntry(session);
    } else {
        console.setCursorVisible(false);
    }
    if (std::exchange(session.run.countDue, false)) {
        console.moveCursor(MessageCountRow, MessageCountColumn);
        console.writeNumber(session.run.messageCount);
    }
    console.setColors(14, 0);
    console.moveCursor(DateRow, DateColumn);
    console.writeLine(session.run.dateText);
    console.setCursorVisible(false);
    return State::IdleLoop;
}

State runIdleLoop(Session& session) {
    for (;;) {
        const Key key = waitForKeyWithClockAndStatus(session);
        if (key == "L" || key == "l") return State::MessageEntry;
        if (key == "M" || key == "m") return State::PasswordPrompt;
        session.console.beep();
    }
}

}  // namespace leavemsg
