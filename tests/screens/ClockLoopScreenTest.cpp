// The clock loop: the clock is on the screen from the loop's first wait.
#include "ScreenTestSupport.h"
#include "screens/ClockLoop.h"

namespace leavemsg::testing {
namespace {

using ClockLoop = ScreenTest;

TEST_F(ClockLoop, TheFirstWaitAlreadyShowsTheClock) {
    // Whatever stood at the clock's place before, the first frame the terminal
    // is given holds the time, so the clock is never blank or stale for a second.
    console.moveCursor(4, 66);
    console.writeText("--:--:--");
    terminal.pushKey("x");
    EXPECT_EQ(waitForKeyWithClock(session), "x");

    const ScreenCells& firstFrame = terminal.lastShown();
    std::string shownClock;
    for (int column = 66; column <= 73; ++column) {
        shownClock += static_cast<char>(firstFrame[cellIndex(4, column)].character);
        EXPECT_EQ(firstFrame[cellIndex(4, column)].attribute, makeAttribute(14, 0)) << "column " << column;
    }
    EXPECT_EQ(shownClock, "09:07:05");
}

}  // namespace
}  // namespace leavemsg::testing
