// The system clock and the second boundaries that the terminal's waits aim at.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "console/Clock.h"

using namespace leavemsg;
using namespace std::chrono_literals;

namespace {

TEST(ClockTest, NextSecondStartIsTheFollowingWholeSecond) {
    struct Case {
        WallClockTime time;
        WallClockTime expected;
    };
    const Case cases[] = {
        {1000s, 1001s},                      // exactly on a boundary: the next one
        {1000s + 1ns, 1001s},                // just after a boundary
        {1000s + 999'999'999ns, 1001s},      // just before the next
        {0ns, 1s},
        {-1ns, 0ns},                         // before the epoch rounds down, not toward zero
        {-1s - 500ms, -1s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextSecondStart(c.time), c.expected) << c.time.count() << " ns";
    }
}

TEST(ClockTest, SystemClockGivesTheLocalTimeOfTheWallClock) {
    const WallClockTime before = wallClockNow();
    const LocalDateTime now = SystemClock().now();
    const WallClockTime after = wallClockNow();
    // Read twice around the reading, so a second boundary in between is allowed for.
    bool matched = false;
    for (WallClockTime time : {before, after}) {
        const auto seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(time).count());
        std::tm local{};
        localtime_r(&seconds, &local);
        matched = matched || (now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 &&
                              now.day == local.tm_mday && now.hour == local.tm_hour &&
                              now.minute == local.tm_min && now.second == local.tm_sec);
    }
    EXPECT_TRUE(matched);
}

TEST(ClockTest, SystemClockShowsANewSecondAsSoonAsTheWallClockReachesIt) {
    // Right after a second begins, a coarse clock still reads the second before;
    // this reads the clock the waits aim with, so it must already have the new second.
    const WallClockTime boundary = nextSecondStart(wallClockNow());
    std::this_thread::sleep_for(boundary - wallClockNow() - 20ms);
    while (wallClockNow() < boundary) {
    }
    const LocalDateTime now = SystemClock().now();
    const auto seconds = static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(boundary).count());
    std::tm local{};
    localtime_r(&seconds, &local);
    EXPECT_EQ(now.second, local.tm_sec);
}

}  // namespace
