#include "screens/ClockLoop.h"

#include <string>
#include <utility>

#include "console/Clock.h"
#include "console/Console.h"
#include "files/FileChangeWatch.h"
#include "screens/ClockText.h"
#include "screens/OwnerStatusPanel.h"
#include "screens/RunState.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

// The clock, and the date when midnight has passed since it was last shown:
// a desk that runs for weeks shows today's date, not that of its start.
void writeClock(Session& session) {
    Console& console = session.console;
    const LocalDateTime now = session.clock.now();
    setPen(console, Pen::FrameValue);
    if (std::string today = dateTextOf(now); today != session.run.dateText) {
        session.run.dateText = std::move(today);
        writeAt(console, DateRow, DateColumn, session.run.dateText);
    }
    writeAt(console, ClockRow, ClockColumn, clockText(now));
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

Key waitForKeyWithClockAndStatus(Session& session) {
    const int statusChanges = session.statusWatch != nullptr ? session.statusWatch->descriptor() : -1;
    if (takeStatusChange(session)) redrawStatusValues(session);
    writeClock(session);
    for (;;) {
        Key key = session.console.pollKey(statusChanges);
        if (takeStatusChange(session)) redrawStatusValues(session);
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
