// The owner's menu in rows 17-22 under the frame. Its three entries are the
// places the commands come back to; each draws its part and hands on to the
// next, and all of them end in the key loop.
#include <array>

#include "console/Console.h"
#include "screens/MessageArea.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockLoop.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

const std::string MenuLine = "<R>ead,<D>elete,<P>rint Messages,<C>hange Password,<S>art Over or <Q>uit";

struct MenuCommand {
    char letter;
    State command;
};

// In the order the keys are tested.
constexpr std::array<MenuCommand, 6> MenuCommands = {{
    {'R', State::MessageReader},
    {'D', State::DeleteConfirm},
    {'Q', State::QuitConfirm},
    {'C', State::ChangePassword},
    {'P', State::PrintPrompt},
    {'S', State::RestartPoint},
}};

}  // namespace

State runPrivateMenuKeys(Session& session) {
    Console& console = session.console;
    for (;;) {
        const Key key = waitForKeyWithClock(session);
        setPen(console, Pen::Label);
        for (const MenuCommand& entry : MenuCommands) {
            if (!keyIs(key, KeyCode::of(entry.letter))) continue;
            // The reader starts on an empty message area.
            if (entry.command == State::MessageReader) blankMessageArea(console);
            return entry.command;
        }
        console.beep();
    }
}

State runDrawMenuWhole(Session& session) {
    Console& console = session.console;
    // Both ways in (a matching password, N at the quit warning) arrive in these colours.
    setPen(console, Pen::Label);
    for (int row = MenuLineRow; row < MessageCountRow; ++row) writeAt(console, row, MenuAreaColumn, blanks(MenuAreaWidth));
    // The label where the status panel has it; the cells after it blank to the area's end.
    writeAt(console, MessageCountRow, MenuAreaColumn,
            padded(blanks(MessageCountLabelColumn - MenuAreaColumn) + std::string(MessageCountLabel), MenuAreaWidth));
    writeAt(console, MenuAreaLastRow, MenuAreaColumn, blanks(MenuAreaWidth));
    return State::DrawMenuCount;
}

State runDrawMenuCount(Session& session) {
    Console& console = session.console;
    console.moveCursor(MessageCountRow, MessageCountColumn);
    console.setColors(colour::Yellow);
    console.writeNumber(session.run.messageCount);
    setPen(console, Pen::Label);
    return State::DrawMenuLine;
}

State runDrawMenuLine(Session& session) {
    Console& console = session.console;
    writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, MenuLine);
    setPen(console, Pen::FrameValue);
    return State::PrivateMenuKeys;
}

}  // namespace leavemsg
