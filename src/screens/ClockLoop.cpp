#include "screens/ClockLoop.h"

#include "console/Clock.h"
#include "console/Console.h"
#include "screens/ClockText.h"
#include "screens/ScreenLayout.h"

namespace leavemsg {

namespace {

void writeClock(Session& session) {
    Console& console = session.console;
    console.moveCursor(ClockRow, ClockColumn);
    console.setColors(14, 0);
    console.writeLine(clockText(session.clock.now()));
}

}  // namespace

Key waitForKeyWithClock(Session& session) {
    // Written once before the first wait too, so the clock is right from the
    // moment the screen shows rather than blank or stale until the first poll ends.
    writeClock(session);
    for (;;) {
        Key key = session.console.pollKey();
        writeClock(session);
        if (!key.empty()) return key;
    }
}

Key waitForAnyKey(Session& session) {
    for (;;) {
        Key key = session.console.pollKey();
        if (!key.empty()) return key;
    }
}

}  // namespace leavemsg
