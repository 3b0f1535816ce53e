// What waits for a terminal that takes its bytes slowly, or not at all.
#include <gtest/gtest.h>

#include <string>

#include "console/OutputBacklog.h"

using leavemsg::OutputBacklog;

namespace {

TEST(OutputBacklogTest, BytesWaitInOrderUntilTheTerminalTakesThem) {
    OutputBacklog backlog(100);
    EXPECT_TRUE(backlog.empty());
    backlog.add("frame one;");
    backlog.add("frame two;");
    EXPECT_EQ(backlog.pending(), "frame one;frame two;");
    backlog.written(6);  // a short write
    EXPECT_EQ(backlog.pending(), "one;frame two;");
    backlog.add("three");
    backlog.written(14);
    EXPECT_EQ(backlog.pending(), "three");
    backlog.written(5);
    EXPECT_TRUE(backlog.empty());
    EXPECT_FALSE(backlog.dropped());
}

TEST(OutputBacklogTest, AStoppedTerminalNeverHoldsMoreThanTheBound) {
    // A clock tick a second while the terminal's output is stopped: the bytes pile up to
    // the bound, then all of them are dropped and nothing more is kept until a full redraw.
    OutputBacklog backlog(64);
    const std::string tick = "\x1b[4;73H7";
    for (int second = 0; second < 8; ++second) backlog.add(tick);
    EXPECT_EQ(backlog.pending().size(), 64u);
    EXPECT_FALSE(backlog.dropped());
    backlog.add(tick);
    EXPECT_TRUE(backlog.dropped());
    EXPECT_TRUE(backlog.empty());
    for (int second = 0; second < 1000; ++second) backlog.add(tick);
    EXPECT_TRUE(backlog.empty()) << "frames drawn against a screen that is not known are no use";

    // Once the terminal takes bytes again the caller draws everything anew.
    backlog.redrawStarts();
    EXPECT_FALSE(backlog.dropped());
    backlog.add("full frame");
    EXPECT_EQ(backlog.pending(), "full frame");
}

TEST(OutputBacklogTest, AFrameLargerThanTheBoundGoesOutWholeWhenNothingWaits) {
    OutputBacklog backlog(10);
    backlog.add(std::string(20, 'x'));
    EXPECT_EQ(backlog.pending().size(), 20u);
    EXPECT_FALSE(backlog.dropped());
    backlog.written(19);
    backlog.add(std::string(10, 'y'));  // behind a byte that still waits, it passes the bound
    EXPECT_TRUE(backlog.dropped());
    EXPECT_TRUE(backlog.empty());
}

}  // namespace
