#include "screens/ClockLoop.h"

#include "console/Clock.h"
#include "console/Console.h"
#include "screens/ClockText.h"
#include "screens/ScreenLayout.h"

namespace leavemsg {

Key waitForKeyWithClock(Session& session) {
    Console& console = session.console;
    for (;;) {
        Key key = console.pollKey();
        console.moveCursor(ClockRow, ClockColumn);
        console.setColors(14, 0);
        console.writeLine(clockText(session.clock.now()));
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
