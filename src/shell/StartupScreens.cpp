#include "shell/StartupScreens.h"

#include "console/Clock.h"
#include "console/Console.h"
#include "files/FileNames.h"
#include "files/MessageFile.h"
#include "screens/ClockText.h"
#include "screens/OwnerStatusPanel.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

State runStartupScreen(Session& session) {
    Console& console = session.console;
    console.clearScreen();
    // Now, while the owner is there, rather than after a visitor has typed a whole message.
    MessageFile::checkAppendable(MessageFileName);
    if (!console.loadScreenImage(SplashImageFileName).loaded) return State::MissingImageScreen;
    // The top-left cell shows a blank in the console's colours.
    console.moveCursor(1, 1);
    console.writeLine(" ");
    console.pause(SplashWait);
    return State::RestartPointAtStart;
}

State runMissingImageScreen(Session& session) {
    Console& console = session.console;
    console.beep();
    console.clearScreen();
    console.moveCursor(MissingImageRow, MissingImageColumn);
    console.readLine("THE FILE USR.SCR IS MISSING, PRESS ENTER ");
    return State::ExitSequence;
}

State runRestartPoint(Session& session) {
    Console& console = session.console;
    const int wrongPasswordsInARow = session.run.wrongPasswordsInARow;
    session.run = RunState{};
    session.run.wrongPasswordsInARow = wrongPasswordsInARow;  // a start over does not forget them
    session.run.entryFieldNumber = 1;
    console.disableBreakKey();
    session.run.messageCount = 0;
    setPen(console, Pen::Screen);
    console.clearScreen();
    console.setCursorVisible(false);
    setPen(console, Pen::Frame);
    session.run.dateText = dateTextOf(session.clock.now());
    refreshTimeText(session);
    // The owner's start over asks for the status at the desk, and what is
    // typed there stands until the status file changes again.
    forgetStatusChanges(session);
    return State::DrawIdleFrame;
}

State runRestartPointAtStart(Session& session) {
    const State next = runRestartPoint(session);
    takePresetStatus(session);
    return next;
}

State runExitSequence(Session& session) {
    Console& console = session.console;
    console.setColors(colour::White, colour::Black, colour::Black);  // the PC's plain white on black
    console.clearScreen();
    return State::Ended;
}

}  // namespace leavemsg
