#pragma once

#include <chrono>

#include "console/Cell.h"
#include "console/Key.h"

namespace leavemsg {

// How long a terminal may wait for a key before it returns none.
enum class KeyWait {
    UntilNextSecond,  // a poll: return once the second after the last return has begun, at the latest,
                      // so a clock written after each return shows every second
    Forever,          // a line read: wait until a key comes
};

// Shows the console's cells and reads keys. The console calls it only when the
// program waits, so everything written between two waits reaches the screen at once.
class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows what changed since the last call, then returns the next key, or the
    // empty text when none came within the wait. Either wait also ends,
    // without a key, as soon as `alsoWakeOn` is readable, unless it is -1:
    // the caller reads that descriptor, so a poll waits on it as well as on
    // the keys and the clock, and a line read on it as well as on the keys.
    virtual Key readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait, int alsoWakeOn) = 0;

    // Shows what changed, then waits for the given time without reading keys.
    virtual void pause(const ScreenCells& cells, CursorState cursor,
                       std::chrono::milliseconds length) = 0;

    // Drops every key typed so far that has not been read.
    virtual void discardPendingKeys() = 0;

    virtual void beep() = 0;
    virtual void playTone(int frequencyHz, int clockTicks) = 0;

    // From now on the interrupt, quit and suspend keys arrive as keys (codes 3, 28, 26).
    // The real terminal takes them as keys from its start already.
    virtual void disableBreakKey() = 0;
};

}  // namespace leavemsg
