#pragma once

#include "console/Key.h"
#include "screens/State.h"

namespace leavemsg {

// The waiting pattern of the idle screens and the private menu: poll, then
// rewrite the clock at row 4, column 66 in yellow on black, on every pass, the
// pass that brings the key included, and once before the first poll, so the
// first frame already shows the time. When the day has changed since
// RunState's dateText was set, the new date is taken and written at row 4,
// column 13 as well. Returns the first key.
Key waitForKeyWithClock(Session& session);

// The same on the screens that show the status panel (the idle loops): a
// change of the owner's status file also ends a poll, and its values are
// redrawn on the panel at once, before the first poll too, for a change
// made while another screen was up.
Key waitForKeyWithClockAndStatus(Session& session);

// Any key: polls until one comes. The clock stands still.
Key waitForAnyKey(Session& session);

}  // namespace leavemsg
