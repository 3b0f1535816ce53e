#include <gtest/gtest.h>

#include "console/Console.h"
#include "console/ScriptedTerminal.h"

using namespace leavemsg;

TEST(Console, StartsWhiteOnBlack) {
    ScriptedTerminal terminal;
    Console console(terminal);
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
}
