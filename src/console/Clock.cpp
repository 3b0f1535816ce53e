#include "console/Clock.h"

#include <ctime>

namespace leavemsg {

WallClockTime wallClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

WallClockTime nextSecondStart(WallClockTime time) {
    // floor, so that a time before the epoch rounds the same way as one after it
    return std::chrono::floor<std::chrono::seconds>(time) + std::chrono::seconds(1);
}

LocalDateTime SystemClock::now() const {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wallClockNow());
    const auto calendarSeconds = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&calendarSeconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace leavemsg
