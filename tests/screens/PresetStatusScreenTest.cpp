// The owner's status set with the owner's tool (STATUS.TXT): it fills the
// panel at the start in place of the status entry, S at the private menu
// still asks, and a change while the desk runs is drawn in the panel's own
// cells, on the idle screens only.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "files/FileChangeWatch.h"
#include "files/StatusFile.h"

namespace leavemsg::testing {
namespace {

// Rows 17-21, columns 5-74, of a panel showing Ann's preset status set at 08:30.
const std::vector<std::string> AnnsPanel = {
    " Name: Ann Smith" + blanks(28) + "Press L to leave a message",
    " Location: Room 4" + blanks(53),
    " Departed at: 0830" + blanks(26) + "(Press M for private Menu)",
    " Will Return at: tomorrow 9am" + blanks(41),
    " Can be reached at: ext 7" + blanks(20) + "Number of Messages: 0 " + blanks(3),
};

const PresetStatus Anns{"Ann Smith", "Room 4", "tomorrow 9am", "ext 7", "2001-03-05 08:30:00"};

class PresetStatus_ : public ScreenTest {
protected:
    // Watching the scratch folder, as the program watches its own.
    FileChangeWatch watch{".", "STATUS.TXT"};

    void SetUp() override {
        session.statusWatch = &watch;
        folder.write("USR.SCR", wholeScreenImage('S', '\x71', 'X'));
        folder.write("PW.TXT", "\"secret\"\r\n");
    }

    // Rows 17-21 from column 5 to 74.
    std::vector<std::string> panel() const {
        std::vector<std::string> rows;
        for (int r = 17; r <= 21; ++r) rows.push_back(row(r, 5, 74));
        return rows;
    }

    // From the start to the idle loop, waiting there.
    void startAtIdle() {
        terminal.pushIdlePolls(1);
        ASSERT_EQ(runFrom(State::StartupScreen), std::nullopt);
    }

    // The value cells of the panel in 14 on 4 and every other panel cell in 15 on 4.
    void expectPanelColours(const std::vector<std::pair<int, std::pair<int, int>>>& values) {
        for (int r = 17; r <= 21; ++r) {
            int from = 5;
            for (const auto& [valueRow, span] : values) {
                if (valueRow != r) continue;
                EXPECT_TRUE(rowHasColors(console, r, from, span.first - 1, 15, 4)) << "row " << r;
                EXPECT_TRUE(rowHasColors(console, r, span.first, span.second, 14, 4)) << "row " << r;
                from = span.second + 1;
            }
            const int last = r == 21 ? 68 : 74;  // the count stands in 69-71
            EXPECT_TRUE(rowHasColors(console, r, from, last, 15, 4)) << "row " << r;
        }
    }
};

TEST_F(PresetStatus_, FillsThePanelAtTheStartSoTheEntryIsSkippedAndLAndMWorkAtOnce) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    EXPECT_EQ(panel(), AnnsPanel);
    expectPanelColours({{17, {12, 20}}, {18, {16, 21}}, {19, {19, 22}}, {20, {22, 33}}, {21, {25, 29}}});
    EXPECT_TRUE(rowHasColors(console, 21, 69, 71, 14, 4));  // the count, as the entry would show it
    EXPECT_FALSE(terminal.lastCursor().visible);            // no line read waits
    EXPECT_EQ(run.ownerStatus.ownerName, "Ann Smith");
    EXPECT_TRUE(failureLog.statusReports.empty());

    terminal.pushKey("L");
    EXPECT_EQ(runState(State::IdleLoop), State::MessageEntry);
    terminal.pushKey("m");
    EXPECT_EQ(runState(State::IdleLoop), State::PasswordPrompt);
}

TEST_F(PresetStatus_, AnEmptyNameSetWithTheToolIsNeverAskedFor) {
    StatusFile::store("STATUS.TXT", {"", "", "", "", "2001-03-05 08:30:00"});
    startAtIdle();
    EXPECT_EQ(row(17, 5, 74), " Name:" + blanks(38) + "Press L to leave a message");
    EXPECT_FALSE(terminal.lastCursor().visible);
    // A visitor who cancels the form is not handed the status entry either.
    terminal.pushKeys({"L", keys::character(keys::Backspace)});
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runFrom(State::IdleLoop), std::nullopt);
    EXPECT_FALSE(terminal.lastCursor().visible);
    EXPECT_EQ(row(17, 5, 74), " Name:" + blanks(38) + "Press L to leave a message");
}

TEST_F(PresetStatus_, StartOverStillAsksAndTheTypedStatusStandsUntilTheFileChanges) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    terminal.pushKey("M");
    terminal.type("secret");
    terminal.pushKeys({"\r", "S"});
    for (const std::string text : {"Bo", "Hall", "4pm", "ext 9"}) {
        terminal.type(text);
        terminal.pushKey("\r");
    }
    terminal.pushIdlePolls(2);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(17, 5, 74), " Name: Bo" + blanks(35) + "Press L to leave a message");
    EXPECT_EQ(row(20, 5, 74), " Will Return at: 4pm" + blanks(50));
    EXPECT_FALSE(run.ownerStatus.preset);

    StatusFile::store("STATUS.TXT", {"Ann Smith", "Room 4", "Friday", "ext 7", "2001-03-05 09:07:00"});
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    EXPECT_EQ(row(17, 5, 74), AnnsPanel[0]);
    EXPECT_EQ(row(19, 5, 74), " Departed at: 0907" + blanks(26) + "(Press M for private Menu)");
    EXPECT_EQ(row(20, 5, 74), " Will Return at: Friday" + blanks(47));
    EXPECT_TRUE(run.ownerStatus.preset);
}

TEST_F(PresetStatus_, AChangeAtTheIdleScreenRewritesTheValuesCellsAndNothingElse) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    const ScreenCells before = console.cells();

    StatusFile::store("STATUS.TXT", {"Al", "Room 4", "at 5", "", "2001-03-05 08:45:00"});
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    EXPECT_EQ(panel(), (std::vector<std::string>{
                           " Name: Al" + blanks(35) + "Press L to leave a message",
                           AnnsPanel[1],
                           " Departed at: 0845" + blanks(26) + "(Press M for private Menu)",
                           " Will Return at: at 5" + blanks(49),
                           " Can be reached at:" + blanks(26) + "Number of Messages: 0 " + blanks(3),
                       }));
    expectPanelColours({{17, {12, 13}}, {18, {16, 21}}, {19, {19, 22}}, {20, {22, 25}}});
    // Outside the value cells of rows 17-21 every cell is as it was.
    const std::vector<std::pair<int, std::pair<int, int>>> valueCells = {
        {17, {12, 47}}, {18, {16, 74}}, {19, {19, 22}}, {20, {22, 74}}, {21, {25, 48}}};
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            bool inValue = false;
            for (const auto& [valueRow, span] : valueCells) inValue |= r == valueRow && c >= span.first && c <= span.second;
            if (!inValue) {
                ASSERT_EQ(console.cell(r, c), before[cellIndex(r, c)]) << "row " << r << ", column " << c;
            }
        }
    }
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(PresetStatus_, AChangeDuringTheFormLeavesItAloneAndShowsOnceTheMessageIsSaved) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    const std::vector<std::string> panelBefore = {row(18, 5, 74), row(20, 5, 74)};

    std::vector<std::string> panelDuringTheForm;
    std::string senderDuringTheForm;
    terminal.pushKey("L");
    terminal.type("Vis");
    terminal.pushAction([] { StatusFile::store("STATUS.TXT", {"Ann Smith", "Home", "Monday", "ext 7", "2001-03-05 09:00:00"}); });
    terminal.type("itor");
    terminal.pushIdlePolls(2);
    terminal.pushAction([&] {
        panelDuringTheForm = {row(18, 5, 74), row(20, 5, 74)};
        senderDuringTheForm = row(7, 24, 39);
    });
    terminal.pushKey("\r");
    terminal.type("hello");
    for (int i = 0; i < 7; ++i) terminal.pushKey("\r");
    terminal.pushKey("Y");
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);

    EXPECT_EQ(panelDuringTheForm, panelBefore);
    EXPECT_EQ(senderDuringTheForm, "Visitor" + blanks(9));
    // The message was taken as typed, and the panel shows the new status.
    EXPECT_NE(folder.read("MESSAGE.TXT").find("\"Visitor         \""), std::string::npos);
    EXPECT_EQ(row(18, 5, 74), " Location: Home" + blanks(55));
    EXPECT_EQ(row(20, 5, 74), " Will Return at: Monday" + blanks(47));
    EXPECT_EQ(row(21, 5, 74), " Can be reached at: ext 7" + blanks(20) + "Number of Messages: 1 " + blanks(3));
}

TEST_F(PresetStatus_, AChangeDuringThePasswordPromptShowsAfterIt) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    std::string promptRow;
    terminal.pushKey("M");
    terminal.type("wro");
    terminal.pushAction([] { StatusFile::store("STATUS.TXT", {"Ann Smith", "Home", "Monday", "ext 7", "2001-03-05 09:00:00"}); });
    terminal.type("ng");
    terminal.pushAction([&] { promptRow = row(19, 5, 74) + "|" + row(20, 5, 74); });
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);  // the end of what was typed during the wait after the refusal
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    // The prompt as it was (the masks red on red), the panel's other rows untouched.
    EXPECT_EQ(promptRow, " Departed at: 0830" + blanks(26) + "Enter your Password: *****|" + AnnsPanel[3]);
    EXPECT_EQ(row(20, 5, 74), " Will Return at: Monday" + blanks(47));
}

TEST_F(PresetStatus_, AStatusSetWhileTheEntryWaitsEndsItAndFillsThePanel) {
    terminal.pushIdlePolls(1);  // the entry waits at the name, with no STATUS.TXT
    ASSERT_EQ(runFrom(State::StartupScreen), std::nullopt);
    EXPECT_EQ((std::pair{terminal.lastCursor().row, terminal.lastCursor().column}), (std::pair{17, 12}));

    terminal.type("Someone typing a long text here to wrap past the end of the row ");
    terminal.pushAction([] { StatusFile::store("STATUS.TXT", Anns); });
    terminal.pushIdlePolls(1);  // the wake of the watch
    terminal.pushIdlePolls(1);  // the idle loop's first poll
    ASSERT_EQ(runFrom(State::DrawIdlePanel), std::nullopt);
    EXPECT_EQ(panel(), AnnsPanel);
    expectPanelColours({{17, {12, 20}}, {18, {16, 21}}, {19, {19, 22}}, {20, {22, 33}}, {21, {25, 29}}});
    for (int r = 17; r <= 25; ++r) {
        EXPECT_EQ(row(r, 1, 4), blanks(4)) << "row " << r;
        EXPECT_EQ(row(r, 75, 80), blanks(6)) << "row " << r;
        EXPECT_TRUE(rowHasColors(console, r, 1, 4, 15, 4)) << "row " << r;
    }
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(row(r), blanks(80)) << "row " << r;
    EXPECT_FALSE(terminal.lastCursor().visible);  // the idle loop waits, no line read
    EXPECT_TRUE(run.ownerStatus.preset);
    terminal.pushKey("L");
    EXPECT_EQ(runState(State::IdleLoop), State::MessageEntry);
}

struct RefusedCase {
    const char* name;
    std::string bytes;
    mode_t mode;
    std::string reason;
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedPresetStatus : public PresetStatus_, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPresetStatus, FallsBackToTheTypedEntryAndSaysWhyInTheJournal) {
    folder.write("STATUS.TXT", GetParam().bytes);
    ::chmod("STATUS.TXT", GetParam().mode);
    startAtIdle();
    // The status entry waits at the name, as without the file.
    EXPECT_EQ((std::pair{terminal.lastCursor().row, terminal.lastCursor().column}), (std::pair{17, 12}));
    EXPECT_TRUE(terminal.lastCursor().visible);
    EXPECT_EQ(row(17, 5, 74), " Name:" + blanks(38) + "Press L to leave a message");
    ASSERT_EQ(failureLog.statusReports.size(), 1u);
    EXPECT_NE(failureLog.statusReports[0].find("STATUS.TXT: " + GetParam().reason), std::string::npos)
        << failureLog.statusReports[0];
    EXPECT_NE(failureLog.statusReports[0].find("asked for at the desk"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedPresetStatus,
    ::testing::Values(
        RefusedCase{"damaged", "\"Ann\",\"Lab\"\r\n", 0600, "it holds no status leavemsg-admin wrote"},
        RefusedCase{"others can write it", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\",\"2001-03-05 08:30:00\"\r\n", 0622,
                    "others can change this file"},
        RefusedCase{"unreadable bytes", "\"\x1b]0;owned\x07\",\"Lab\",\"3pm\",\"ext 7\",\"2001-03-05 08:30:00\"\r\n",
                    0600, "it holds no status"}),
    CaseName{});

TEST_F(PresetStatus_, ADamagedChangeWhileRunningKeepsThePanelAndSaysWhy) {
    StatusFile::store("STATUS.TXT", Anns);
    startAtIdle();
    folder.write("STATUS.TXT", "garbage");
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    StatusFile::clear("STATUS.TXT");  // removed: the panel stays too, and nothing is reported
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runFrom(State::IdleLoop), std::nullopt);
    EXPECT_EQ(panel(), AnnsPanel);
    EXPECT_FALSE(terminal.lastCursor().visible);
    ASSERT_EQ(failureLog.statusReports.size(), 1u);
    EXPECT_NE(failureLog.statusReports[0].find("the panel keeps the status it shows"), std::string::npos);
}

}  // namespace
}  // namespace leavemsg::testing
