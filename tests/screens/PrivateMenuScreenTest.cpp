// The private menu: its three entries, the count, the clock and the command keys.
#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

using PrivateMenu = OwnerScreenTest;

TEST_F(PrivateMenu, FirstLoginShowsCountZeroEvenWithOldMessagesInTheFile) {
    folder.write("MESSAGE.TXT", numberedRecords(3));
    logIn();
    expectWholeMenu("0");
    // The panel's texts are gone from rows 17-22; the frame above stays.
    EXPECT_EQ(row(16, 5, 75).substr(0, 3), "╚");
    EXPECT_EQ(row(4, 66, 73), "09:07:05");
    EXPECT_TRUE(rowHasColors(console, 4, 66, 73, 14, 0));
}

TEST_F(PrivateMenu, ClockRunsWhileTheMenuWaits) {
    logIn();
    clock.set({2001, 3, 5, 11, 22, 33});
    terminal.pushIdlePolls(1);
    runSteps(State::DrawMenuLine);
    EXPECT_EQ(row(4, 66, 73), "11:22:33");
    EXPECT_TRUE(rowHasColors(console, 4, 66, 73, 14, 0));
}

TEST_F(PrivateMenu, EachCommandLetterInEitherCaseLeadsToItsCommand) {
    logIn();
    struct Case {
        Key key;
        State command;
    };
    const std::vector<Case> cases = {
        {"R", State::MessageReader},  {"r", State::MessageReader},  {"D", State::DeleteConfirm},
        {"d", State::DeleteConfirm},  {"Q", State::QuitConfirm},    {"q", State::QuitConfirm},
        {"C", State::ChangePassword}, {"c", State::ChangePassword}, {"P", State::PrintPrompt},
        {"p", State::PrintPrompt},    {"S", State::RestartPoint},   {"s", State::RestartPoint},
    };
    for (const Case& c : cases) {
        terminal.clearRecords();
        terminal.pushKey(c.key);
        EXPECT_EQ(runThrough(State::DrawMenuLine, State::PrivateMenuKeys), c.command) << c.key;
        EXPECT_EQ(terminal.beeps(), 0) << c.key;
    }
}

TEST_F(PrivateMenu, OtherKeysBeepAndChangeNothingButTheClock) {
    logIn();
    const ScreenCells before = console.cells();
    const std::vector<Key> others = {"x", "M", "\r", "\x1b", " ", "1", "\x12",
                                     keys::extended(keys::ScanF1), keys::extended(keys::ScanLeft)};
    for (const Key& key : others) terminal.pushKey(key);
    clock.set({2001, 3, 5, 9, 8, 0});
    runSteps(State::DrawMenuLine);

    EXPECT_EQ(trail, std::vector<State>{State::PrivateMenuKeys});  // still in the key loop
    EXPECT_EQ(terminal.beeps(), static_cast<int>(others.size()));
    EXPECT_EQ(row(4, 66, 73), "09:08:00");
    for (int index = 0; index < ScreenCellCount; ++index) {
        const int r = index / ScreenColumns + 1;
        const int c = index % ScreenColumns + 1;
        if (r == 4 && c >= 66 && c <= 73) continue;
        EXPECT_EQ(console.cells()[index], before[index]) << "row " << r << " column " << c;
    }
}

TEST_F(PrivateMenu, ReadBlanksTheMessageAreaFirst) {
    logIn();
    console.setColors(14, 0);
    console.moveCursor(7, 24);
    console.writeText("Someone");
    console.moveCursor(12, 7);
    console.writeText("a message left on the screen");
    terminal.pushKey("r");
    EXPECT_EQ(runThrough(State::DrawMenuLine, State::PrivateMenuKeys), State::MessageReader);
    expectMessageAreaBlank();
    EXPECT_EQ(row(7, 5, 22), "║ Message Left By:");  // labels stay
}

}  // namespace
}  // namespace leavemsg::testing
