// The main screen: frame, status panel, status entry, clock and idle loop.
#include <string>
#include <vector>

#include "ScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

// Rows 3-16, columns 5-75, as the frame's design gives them.
const std::vector<std::string> ExpectedFrame = {
    "╔" + repeated("═", 24) + "╤" + repeated("═", 17) + "╤" + repeated("═", 26) + "╗",
    "║ DATE:" + blanks(18) + "│ LEAVE A MESSAGE │" + blanks(11) + "TIME:" + blanks(10) + "║",
    "║" + blanks(24) + "└" + repeated("─", 17) + "┘" + blanks(26) + "║",
    "╟" + repeated("─", 69) + "╢",
    "║ Message Left By:" + blanks(18) + "Date:" + blanks(14) + "Time:" + blanks(10) + "║",
    "║" + blanks(69) + "║", "║" + blanks(69) + "║", "║" + blanks(69) + "║", "║" + blanks(69) + "║",
    "║" + blanks(69) + "║", "║" + blanks(69) + "║", "║" + blanks(69) + "║", "║" + blanks(69) + "║",
    "╚" + repeated("═", 69) + "╝",
};

// Rows 17-21 from column 5 to 74.
const std::vector<std::string> ExpectedPanel = {
    " Name:" + blanks(38) + "Press L to leave a message",
    " Location:" + blanks(60),
    " Departed at:" + blanks(31) + "(Press M for private Menu)",
    " Will Return at:" + blanks(54),
    " Can be reached at:" + blanks(26) + "Number of Messages:" + blanks(6),
};

// Each test starts with the restart done and the frame not yet drawn. It queues its keys first and
// then calls runThrough, which gives back the state that follows, or nullopt when the keys run out
// while the screen still waits.
class MainScreen : public ScreenTest {
protected:
    void SetUp() override { ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame); }

    // Queues the four answers in the order status entry asks for them; the departure is missing
    // because the program stamps it itself. Nothing is drawn until a later runThrough.
    void typeStatus(const std::string& name, const std::string& location, const std::string& back,
                    const std::string& reached) {
        for (const std::string& text : {name, location, back, reached}) {
            terminal.type(text);
            terminal.pushKey("\r");
        }
    }
};

TEST_F(MainScreen, FullDrawShowsFramePanelDateAndClock) {
    typeStatus("Ann", "Lab 2", "3pm", "ext 42");
    // With the four answers used up, this gives the idle loop one pass without a key, so the clock
    // is written before the script ends.
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), std::nullopt);

    for (int r = 3; r <= 16; ++r) {
        // The screen row minus 3 is the index: row 3 gives entry 0 and row 16 gives entry 13, the
        // last of the 14.
        std::string expected = ExpectedFrame[r - 3];
        // Row 4 is the one frame row that carries values. The 18 blanks after DATE: become a
        // space, the 8 characters of the date and 9 blanks, so the divider stays at column 30.
        if (r == 4) {
            expected = "║ DATE: 03/05/01" + blanks(9) + "│ LEAVE A MESSAGE │" + blanks(11) + "TIME: 09:07:05 ║";
        }
        EXPECT_EQ(row(r, 5, 75), expected) << "row " << r;
        EXPECT_EQ(row(r, 1, 4), blanks(4)) << "row " << r;
        EXPECT_TRUE(rowHasColors(console, r, 1, 4, 15, 4)) << "row " << r;  // red around the frame
        EXPECT_TRUE(rowHasColors(console, r, 76, 80, 15, 4)) << "row " << r;
    }
    EXPECT_TRUE(rowHasColors(console, 3, 5, 75, 15, 0));
    EXPECT_TRUE(rowHasColors(console, 4, 5, 12, 15, 0));
    EXPECT_TRUE(rowHasColors(console, 4, 13, 20, 14, 0));  // the date
    EXPECT_TRUE(rowHasColors(console, 4, 21, 65, 15, 0));
    EXPECT_TRUE(rowHasColors(console, 4, 66, 73, 14, 0));  // the clock
    EXPECT_TRUE(rowHasColors(console, 16, 5, 75, 15, 0));

    // The credit line: 18 cells in bright white on red.
    EXPECT_TRUE(rowHasColors(console, 2, 30, 47, 15, 4));
    EXPECT_NE(row(2, 30, 47), blanks(18));

    // The 38 blanks of the empty panel become a space, the 3 letters of Ann and 34 blanks, which
    // keeps the P of Press at column 49.
    EXPECT_EQ(row(17, 5, 74), " Name: Ann" + blanks(34) + "Press L to leave a message");
    EXPECT_EQ(row(18, 5, 74), " Location: Lab 2" + blanks(54));
    EXPECT_EQ(row(19, 5, 74), " Departed at: 0907" + blanks(26) + "(Press M for private Menu)");
    EXPECT_EQ(row(20, 5, 74), " Will Return at: 3pm" + blanks(50));
    EXPECT_EQ(row(21, 5, 74), " Can be reached at: ext 42" + blanks(19) + "Number of Messages: 0 " + blanks(3));
    EXPECT_TRUE(rowHasColors(console, 17, 5, 11, 15, 4));
    EXPECT_TRUE(rowHasColors(console, 17, 12, 14, 14, 4));  // the owner's name in yellow on red
    EXPECT_TRUE(rowHasColors(console, 17, 15, 74, 15, 4));
    EXPECT_TRUE(rowHasColors(console, 19, 19, 22, 14, 4));
    EXPECT_TRUE(rowHasColors(console, 21, 69, 71, 14, 4));  // the count
    for (int r : {1, 22, 23, 24, 25}) {
        EXPECT_EQ(row(r), blanks(80));
        EXPECT_TRUE(rowHasColors(console, r, 1, 80, 15, 4)) << "row " << r;
    }
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(MainScreen, StatusEntryAsksNameAndLocationBeforeStampingTheDeparture) {
    // While the name and location are asked, the panel shows its labels only.
    terminal.pushKey("\r");
    // The single Enter answers the name with nothing, and the script then ends at the location
    // question. So nullopt here means waiting inside status entry, not in the idle loop.
    EXPECT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), std::nullopt);
    for (int r = 17; r <= 21; ++r) EXPECT_EQ(row(r, 5, 74), ExpectedPanel[r - 17]) << "row " << r;
    EXPECT_TRUE(console.cursor().visible);

    // After them the departure time and a count of 0 appear, then two more texts are typed.
    terminal.type("Ann");
    terminal.pushKey("\r");
    terminal.type("Lab");
    terminal.pushKey("\r");
    // The run starts over at the panel draw. The name is still empty, so it is asked again, and
    // Ann and Lab answer the first two questions.
    EXPECT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(19, 19, 22), "0907");
    EXPECT_EQ(row(21, 69, 71), " 0 ");
    EXPECT_EQ(row(20, 5, 74), ExpectedPanel[3]);
    EXPECT_EQ(console.cursorRow(), 20);
    EXPECT_EQ(console.cursorColumn(), 22);
    EXPECT_EQ(run.ownerStatus.departedAt, "0907");
}

TEST_F(MainScreen, AnEmptyNameRunsStatusEntryAgainAtTheNextPanelDraw) {
    typeStatus("", "Lab", "3pm", "ext 1");
    terminal.pushKey("L");
    EXPECT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), State::MessageEntry);
    EXPECT_EQ(run.ownerStatus.ownerLocation, "Lab");

    // The clock and the stored time text move together, so a departure of 0907 below would be a
    // leftover from the first entry.
    clock.set({2001, 3, 5, 10, 30, 0});
    run.timeText = "1030";  // as a newer entry form would have left it
    // If status entry were skipped, these letters would reach the idle loop, where the first l of
    // Hall opens the message entry instead of the password prompt.
    typeStatus("Bo", "Hall", "4pm", "ext 2");
    terminal.pushKey("m");
    EXPECT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), State::PasswordPrompt);
    EXPECT_EQ(run.ownerStatus.ownerName, "Bo");
    EXPECT_EQ(run.ownerStatus.ownerLocation, "Hall");
    EXPECT_EQ(run.ownerStatus.departedAt, "1030");
    EXPECT_EQ(run.ownerStatus.reachableAt, "ext 2");
}

TEST_F(MainScreen, PanelRedrawWithANameSkipsStatusEntryAndLeavesTheCountBlank) {
    // The order is name, location, departure, return and reached. The departure is given here
    // because no status entry runs to stamp it.
    run.ownerStatus = {"Ann", "Lab", "0907", "3pm", "ext 42"};
    run.messageCount = 3;
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(21, 69, 74), blanks(6));
    EXPECT_EQ(row(19, 5, 74), " Departed at: 0907" + blanks(26) + "(Press M for private Menu)");
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(MainScreen, LongValuesCoverTheLabelsToTheirRight) {
    // The name starts at column 12, so 38 letters end at column 49, on the P of Press. The last
    // text starts at column 25, so 26 letters end at column 50, on the N of Number.
    run.ownerStatus = {std::string(38, 'n'), "", "", "", std::string(26, 'r')};
    terminal.pushIdlePolls(1);
    runThrough(State::DrawIdlePanel, State::IdleLoop);
    EXPECT_EQ(row(17, 12, 74), std::string(38, 'n') + "ress L to leave a message");
    EXPECT_EQ(row(21, 25, 74), std::string(26, 'r') + "umber of Messages:" + blanks(6));
}

TEST_F(MainScreen, IdleLoopKeys) {
    run.ownerStatus.ownerName = "Ann";
    struct Case {
        Key key;
        std::optional<State> next;
    };
    // Both cases of L and M lead on. The other keys, Enter and Escape among them, are refused with
    // a beep while the loop goes on waiting.
    const std::vector<Case> cases = {
        {"L", State::MessageEntry},   {"l", State::MessageEntry},
        {"M", State::PasswordPrompt}, {"m", State::PasswordPrompt},
        {"\r", std::nullopt},         {"\x1b", std::nullopt},
        {"x", std::nullopt},          {keys::extended(keys::ScanF1), std::nullopt},
        {keys::extended(keys::ScanLeft), std::nullopt}, {"\x03", std::nullopt},
        {Euro, std::nullopt},         {Kana, std::nullopt},
        {Emoji, std::nullopt},
    };
    for (const Case& c : cases) {
        // Calling back() on an empty string, as the failure text below would, is undefined.
        ASSERT_FALSE(c.key.empty());
        terminal.clearRecords();
        terminal.pushKey(c.key);
        const auto next = runThrough(State::DrawIdlePanel, State::IdleLoop);
        EXPECT_EQ(next, c.next) << "key code " << int(static_cast<unsigned char>(c.key.back()));
        EXPECT_EQ(terminal.beeps(), c.next ? 0 : 1);
    }
}

TEST_F(MainScreen, ClockIsRewrittenOnEveryPassIncludingTheOneThatBringsTheKey) {
    run.ownerStatus.ownerName = "Ann";
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(4, 66, 73), "09:07:05");
    clock.set({2001, 3, 5, 23, 59, 58});
    // No idle poll comes before the key, so the new time can be written just by the pass that
    // reads L.
    terminal.pushKey("L");
    EXPECT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), State::MessageEntry);
    EXPECT_EQ(row(4, 66, 73), "23:59:58");
    EXPECT_EQ(row(4, 13, 20), "03/05/01");
}

}  // namespace
}  // namespace leavemsg::testing
