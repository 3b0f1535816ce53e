#pragma once

#include <chrono>

namespace leavemsg {

// The local date and time of day as the screens use them.
struct LocalDateTime {
    int year = 2000;   // full year, e.g. 2026
    int month = 1;     // 1-12
    int day = 1;       // 1-31
    int hour = 0;      // 0-23
    int minute = 0;    // 0-59
    int second = 0;    // 0-59
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// Time on the system's wall clock (CLOCK_REALTIME), counted from the epoch to the
// nanosecond. SystemClock and the terminal's waits read this one clock, so a wait
// that ends after a second has begun is followed by a reading of that second.
using WallClockTime = std::chrono::nanoseconds;
WallClockTime wallClockNow();

// The start of the whole second after `time`.
WallClockTime nextSecondStart(WallClockTime time);


// The system's local time, read with sub-second precision: the seconds are
// those of wallClockNow, never the coarse clock that time() reads, which may
// still give the second before for a few milliseconds after it ended.
class SystemClock final : public Clock {
public:
    LocalDateTime now() const override;
};

}  // namespace leavemsg
