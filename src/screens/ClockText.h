#pragma once

#include <string>

#include "console/Clock.h"
#include "screens/State.h"

namespace leavemsg {

// hh:mm:ss, 24-hour clock.
std::string clockText(const LocalDateTime& time);
// mm/dd/yy, the year modulo 100.
std::string dateTextOf(const LocalDateTime& time);
// hhmm: the hour and minute of the clock text without the colon.
std::string timeTextOf(const LocalDateTime& time);
// yyyy-mm-dd hh:mm:ss, for records a person reads later.
std::string dateTimeTextOf(const LocalDateTime& time);

// Sets RunState's timeText to the hour and minute of the time of day (hhmm).
void refreshTimeText(Session& session);
// Sets RunState's dateText and timeText from one reading of the clock, so
// that a stamp taken at midnight never pairs one day's date with the next
// day's time.
void refreshDateAndTimeTexts(Session& session);

}  // namespace leavemsg
