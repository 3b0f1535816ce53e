#include "screens/ClockText.h"

#include <cstdio>

#include "screens/RunState.h"

namespace leavemsg {

namespace {
std::string threeTwoDigitParts(int a, int b, int c, char separator) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", a % 100, separator, b % 100, separator, c % 100);
    return text;
}
}  // namespace

std::string clockText(const LocalDateTime& time) {
    return threeTwoDigitParts(time.hour, time.minute, time.second, ':');
}

std::string dateTextOf(const LocalDateTime& time) {
    return threeTwoDigitParts(time.month, time.day, time.year % 100, '/');
}

std::string timeTextOf(const LocalDateTime& time) {
    const std::string clock = clockText(time);
    return clock.substr(0, 2) + clock.substr(3, 2);
}

std::string dateTimeTextOf(const LocalDateTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year % 10000, time.month % 100,
                  time.day % 100, time.hour % 100, time.minute % 100, time.second % 100);
    return text;
}

void refreshTimeText(Session& session) { session.run.timeText = timeTextOf(session.clock.now()); }

void refreshDateAndTimeTexts(Session& session) {
    const LocalDateTime now = session.clock.now();
    session.run.dateText = dateTextOf(now);
    session.run.timeText = timeTextOf(now);
}

}  // namespace leavemsg
