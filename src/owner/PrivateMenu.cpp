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

namespace leavemsg {

namespace {

constexpr std::size_t MenuAreaWidth = 71;  // columns 4-74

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
        console.setColors(15, 4);
        for (const MenuCommand& entry : MenuCommands) {
            if (!isLetterKey(key, entry.letter)) continue;
            // The reader starts on an empty message area.
            if (entry.command == State::MessageReader) blankMessageArea(console);
            return entry.command;
        }
        console.beep();
    }
}

State runPrivateMenuWholeMenu(Session& session) {
    Console& console = session.console;
    // Both ways in (a matching password, N at the quit warning) arrive in these colours.
    console.setColors(15, 4);
    for (int row = MenuLineRow; row < MessageCountRow; ++row) {
        console.moveCursor(row, MenuAreaColumn);
        console.writeLine(blanks(MenuAreaWidth));
    }
    console.moveCursor(MessageCountRow, MenuAreaColumn);
    console.writeLine(blanks(46) + "Number of Messages:" + blanks(6));
    console.moveCursor(MenuAreaLastRow, MenuAreaColumn);
    console.writeLine(blanks(MenuAreaWidth));
    return State::PrivateMenuCount;
}

State runPrivateMenuCount(Session& session) {
    Console& console = session.console;
    console.moveCursor(MessageCountRow, MessageCountColumn);
    console.setColors(14);
    console.writeNumber(session.run.messageCount);
    console.setColors(15, 4);
    return State::PrivateMenuLine;
}

State runPrivateMenuLine(Session& session) {
    Console& console = session.console;
    console.setColors(15, 4);
    console.moveCursor(MenuLineRow, MenuAreaColumn);
    console.writeLine(MenuLine);
    console.setColors(14, 0);
    return State::PrivateMenuKeys;
}

}  // namespace leavemsg
