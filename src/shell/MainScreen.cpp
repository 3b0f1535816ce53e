#include "shell/MainScreen.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "Version.h"
#include "console/BoxDrawing.h"
#include "console/Console.h"
#include "files/FileChangeWatch.h"
#include "screens/ClockLoop.h"
#include "screens/OwnerStatusPanel.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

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
    " Name:" + blanks(38) + std::string(LeaveHintText),
    " Location:",
    " Departed at:" + blanks(31) + std::string(MenuHintText),
    " Will Return at:",
    " Can be reached at:" + blanks(26) + std::string(MessageCountLabel) + blanks(6),
};

const std::string CreditLine = std::string("  leavemsg  ") + CreditVersionText + "  ";

namespace {

// One typed text into `into`; false when a status set with the owner's tool
// arrived meanwhile (it is then the status in force) and ended the read.
bool readStatusText(Session& session, std::string& into) {
    if (session.statusWatch == nullptr) {
        into = session.console.readLine("");
        return true;
    }
    const LineStop presetArrives{session.statusWatch->descriptor(), [&session] { return takeStatusChange(session); }};
    std::string typed;
    if (!session.console.readLine("", LineEcho::Plain, typed, EchoAfterLine::Stays, &presetArrives)) return false;
    into = std::move(typed);
    return true;
}

// The owner types the panel: name, location, then the departure time is
// stamped and the count shown, then return time and reachable place. False
// when a status set with the owner's tool ended it, so no one else types on.
bool typeStatusPanel(Session& session) {
    Console& console = session.console;
    OwnerStatus& status = session.run.ownerStatus;
    namespace panel = StatusPanel;
    setPen(console, Pen::PanelValue);
    console.moveCursor(panel::NameRow, panel::NameColumn);
    if (!readStatusText(session, status.ownerName)) return false;
    console.moveCursor(panel::LocationRow, panel::LocationColumn);
    if (!readStatusText(session, status.ownerLocation)) return false;
    console.setCursorVisible(false);
    writeAt(console, panel::DepartedRow, panel::DepartedColumn, session.run.timeText);
    status.departedAt = session.run.timeText;
    console.moveCursor(MessageCountRow, MessageCountColumn);
    console.writeNumber(session.run.messageCount);
    console.moveCursor(panel::ReturnRow, panel::ReturnColumn);
    if (!readStatusText(session, status.willReturnAt)) return false;
    console.moveCursor(panel::ReachRow, panel::ReachColumn);
    return readStatusText(session, status.reachableAt);
}

// Rows 17-25 back to the red of the restart point, so nothing of a line cut
// short by a status set with the tool is left, wherever it wrapped.
void clearBelowTheFrame(Console& console) {
    setPen(console, Pen::Label);
    for (int row = StatusPanelTopRow; row <= ScreenRows; ++row) {
        console.moveCursor(row, 1);
        console.writeText(std::string(ScreenColumns, ' '));
    }
}

// The end of the idle screen: the count when it is due, and the date.
void showCountAndDate(Session& session) {
    Console& console = session.console;
    if (std::exchange(session.run.countDue, false)) {
        console.moveCursor(MessageCountRow, MessageCountColumn);
        console.writeNumber(session.run.messageCount);
    }
    writeAt(console, Pen::FrameValue, DateRow, DateColumn, session.run.dateText);
    console.setCursorVisible(false);
}

}  // namespace

State runDrawIdleFrame(Session& session) {
    Console& console = session.console;
    for (std::size_t i = 0; i < MainFrameRows.size(); ++i) {
        writeAt(console, MainFrameTopRow + static_cast<int>(i), MainFrameColumn, MainFrameRows[i]);
    }
    return State::DrawIdlePanel;
}

State runDrawIdlePanel(Session& session) {
    Console& console = session.console;
    // A status set with the owner's tool while another screen was up shows now.
    takeStatusChange(session);
    setPen(console, Pen::Label);
    console.moveCursor(StatusPanelTopRow, StatusPanelColumn);
    console.setCursorVisible(true);
    for (std::size_t i = 0; i < StatusPanelTexts.size(); ++i) {
        writeAt(console, StatusPanelTopRow + static_cast<int>(i), StatusPanelColumn, StatusPanelTexts[i]);
    }
    writeAt(console, CreditRow, CreditColumn, CreditLine);

    setPen(console, Pen::PanelValue);
    for (const PanelValue& value : PanelValues) {
        writeAt(console, value.row, value.column, session.run.ownerStatus.*value.member);
    }
    // A status set with the owner's tool is never asked for, even with an empty name.
    if (session.run.ownerStatus.ownerName.empty() && !session.run.ownerStatus.preset) return State::StatusEntry;
    console.setCursorVisible(false);
    showCountAndDate(session);
    return State::IdleLoop;
}

State runStatusEntry(Session& session) {
    if (!typeStatusPanel(session)) {
        // The status came from the tool while the entry waited: the panel
        // is drawn again with it, and with the count the entry would show.
        clearBelowTheFrame(session.console);
        session.run.countDue = true;
        return State::DrawIdlePanel;
    }
    showCountAndDate(session);
    return State::IdleLoop;
}

State runIdleLoop(Session& session) {
    for (;;) {
        const Key key = waitForKeyWithClockAndStatus(session);
        if (keyIs(key, KeyCode::of('L'))) return State::MessageEntry;
        if (keyIs(key, KeyCode::of('M'))) return State::PasswordPrompt;
        session.console.beep();
    }
}

}  // namespace leavemsg
