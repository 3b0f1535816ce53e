// Wrong passwords at the gate: the growing wait before the next try, the keys
// typed during it, the desk's record of failures and the report to the journal.
#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"
#include "ScreenChanges.h"

namespace leavemsg::testing {
namespace {

using namespace std::chrono_literals;

const std::string RecordFile = "PWFAIL.TXT";

// The record as the desk writes it, at the fixed clock's time.
std::string recordOf(int failuresInARow) {
    return "\"" + std::to_string(failuresInARow) + "\",\"2001-03-05 09:07:05\"\r\n";
}

class WrongPasswords : public OwnerScreenTest {
protected:
    // A wrong password, the wait, then Enter at the refusal (after an idle
    // poll: keys typed during the wait are dropped up to there).
    std::optional<State> tryWrongPassword() {
        terminal.type("guess");
        terminal.pushKey("\r");
        terminal.pushIdlePolls(1);
        terminal.pushKey("\r");
        return runState(State::PasswordPrompt);
    }
};

TEST_F(WrongPasswords, EachWrongPasswordInARowDoublesTheWaitUpToAMinuteAndTheRightOneEndsTheRun) {
    const std::vector<std::chrono::milliseconds> waits = {1000ms,  2000ms,  4000ms,  8000ms, 16000ms,
                                                           32000ms, 64000ms, 64000ms, 64000ms};
    std::vector<int> reported;
    for (std::size_t k = 0; k < waits.size(); ++k) {
        const int inARow = static_cast<int>(k) + 1;
        terminal.clearRecords();
        ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle) << "failure " << inARow;
        EXPECT_EQ(terminal.pauses(), std::vector<std::chrono::milliseconds>{waits[k]}) << "failure " << inARow;
        EXPECT_EQ(folder.read(RecordFile), recordOf(inARow));
        reported.push_back(inARow);
        EXPECT_EQ(failureLog.wrongPasswords, reported);
    }
    EXPECT_EQ(folder.mode(RecordFile), 0600u);

    // No lockout: the right password opens the menu at once, and the count
    // starts again from nothing.
    terminal.clearRecords();
    EXPECT_EQ(typePassword(Password), State::PrivateMenuWholeMenu);
    EXPECT_TRUE(terminal.pauses().empty());
    EXPECT_FALSE(folder.exists(RecordFile));
    EXPECT_EQ(failureLog.wrongPasswords, reported);  // a right password is not reported

    terminal.clearRecords();
    ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle);
    EXPECT_EQ(terminal.pauses(), std::vector<std::chrono::milliseconds>{1000ms});
    EXPECT_EQ(folder.read(RecordFile), recordOf(1));
    EXPECT_EQ(failureLog.wrongPasswords.back(), 1);
}

TEST_F(WrongPasswords, TheRefusalStandsDuringTheWaitAndKeysTypedThenAreDropped) {
    terminal.type("guess");
    terminal.pushKey("\r");
    terminal.type("secret\r");  // typed during the wait: none of it may end the refusal
    terminal.pushIdlePolls(1);  // the wait is over
    terminal.pushKey("\r");
    ASSERT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);

    EXPECT_EQ(terminal.keysLeft(), 0u);  // the last Enter was the one that ended the refusal
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep", "pause 1000", "discard keys"}));
    ASSERT_EQ(terminal.shownAtPauses().size(), 1u);
    const ScreenCells& duringTheWait = terminal.shownAtPauses().front();
    EXPECT_EQ(rowOf(duringTheWait, 19),
              blanks(4) + " Departed at: 0907" + blanks(26) + "Invalid Password, Press ENTER" + blanks(3));
    EXPECT_EQ(row(19, 49, 77), "(Press M for private Menu)   ");
}

TEST_F(WrongPasswords, TheCountComesFromTheRecordSoARestartDoesNotSetItBack) {
    struct Case {
        const char* name;
        const char* record;  // nullptr: no file
        std::chrono::milliseconds wait;
        int inARow;
    };
    const std::vector<Case> cases = {
        {"no record", nullptr, 1000ms, 1},
        {"three before the restart", "\"3\",\"2001-03-04 18:00:00\"\r\n", 8000ms, 4},
        {"counted to the most", "\"999999999\",\"2001-03-04 18:00:00\"\r\n", 64000ms, 999999999},
        // Damage never shortens the wait: an unreadable record counts as a long run.
        {"not a count", "\"lots\",\"2001-03-04 18:00:00\"\r\n", 64000ms, 7},
        {"no time", "\"2\"\r\n", 64000ms, 7},
        {"empty", "", 64000ms, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / RecordFile);
        if (c.record != nullptr) folder.write(RecordFile, c.record);
        run = RunState{};  // a program just started: nothing of the failures is in memory
        terminal.clearRecords();
        failureLog.wrongPasswords.clear();

        ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle);
        EXPECT_EQ(terminal.pauses(), std::vector<std::chrono::milliseconds>{c.wait});
        EXPECT_EQ(folder.read(RecordFile), recordOf(c.inARow));
        EXPECT_EQ(failureLog.wrongPasswords, std::vector<int>{c.inARow});
    }
}

TEST_F(WrongPasswords, ARecordThatCannotBeReadStopsTheProgramWithAReport) {
    std::filesystem::create_directory(folder.path() / RecordFile);
    terminal.type("guess");
    terminal.pushKey("\r");
    terminal.pushKey(" ");  // the key that ends the failure stop
    const auto result = runFrom(State::PasswordPrompt);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exitStatus, 1);
    EXPECT_NE(result->failure.find(RecordFile), std::string::npos) << result->failure;
    EXPECT_TRUE(failureLog.wrongPasswords.empty());
}

}  // namespace
}  // namespace leavemsg::testing
