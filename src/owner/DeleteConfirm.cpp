// D at the private menu: all messages deleted after a question.
#include "console/Console.h"
#include "screens/MessageArea.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockLoop.h"
#include "screens/RunState.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

// There was nothing to delete: say so and go back to the menu line, with the
// count left as it was.
State showNothingToDelete(Session& session) {
    showAreaMessageUntilKey(session, "There are no Messages to Delete, Press Enter..");
    blankMessageArea(session.console);
    return State::DrawMenuLine;
}

}  // namespace

State runDeleteConfirm(Session& session) {
    Console& console = session.console;
    blankMessageArea(console);
    for (;;) {
        // A refused key comes back here, so it hears a second beep as the question returns.
        console.setCursorVisible(false);
        console.beep();
        writeAt(console, Pen::Label, MenuLineRow, MenuAreaColumn, padded("  Are you Sure (Y/N)?", MenuLineWidth));

        const Key key = waitForAnyKey(session);
        if (keyIs(key, KeyCode::of('Y'))) {
            if (!deleteStoredMessages()) return showNothingToDelete(session);
            session.run.messageCount = 0;
            return State::DrawMenuCount;
        }
        if (keyIs(key, KeyCode::of('N'))) return State::DrawMenuCount;
        console.beep();
    }
}

}  // namespace leavemsg
