// Q at the private menu: a warning, then on Y the messages are deleted and
// the program ends.
#include "console/Console.h"
#include "console/PcColours.h"
#include "screens/ScreenPens.h"
#include "owner/OwnerScreenSteps.h"
#include "owner/OwnerScreens.h"
#include "screens/ClockLoop.h"

namespace leavemsg {

State runQuitConfirm(Session& session) {
    Console& console = session.console;
    console.beep();
    writeAt(console, Pen::Warning, MenuLineRow, MenuAreaColumn, "  WARNING!!!!,");
    console.setColors(colour::BrightWhite);
    writeAt(console, MenuLineRow, QuitQuestionColumn, " All Messages will be DELETED, Are You Sure (Y/N)?        ");

    for (;;) {
        const Key key = waitForAnyKey(session);
        if (keyIs(key, KeyCode::of('Y'))) {
            // With nothing to delete the program ends all the same.
            deleteStoredMessages();
            return State::ExitSequence;
        }
        if (keyIs(key, KeyCode::of('N'))) return State::DrawMenuWhole;
        console.beep();  // the warning stays as it is
    }
}

}  // namespace leavemsg
