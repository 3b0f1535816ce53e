// Wrong passwords at the gate: the growing wait before the next try, the keys
// typed during it, the desk's record of failures and the report to the journal.
#include <string>
#include <vector>

#include <cerrno>
#include <memory>
#include <utility>

#include "FaultShim.h"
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
    EXPECT_EQ(typePassword(Password), State::DrawMenuWhole);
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

// Whatever is wrong with PWFAIL.TXT, the gate works as ever: a wrong password
// beeps, shows the refusal, waits (the longest wait, as the count could not be
// kept) and is reported, counted on in memory; the right password opens the
// menu even where the record cannot be cleared.
TEST_F(WrongPasswords, ARecordThatCannotBeKeptNeverWeakensTheGate) {
    struct Case {
        const char* name;
        const char* record;  // what PWFAIL.TXT holds first; nullptr: nothing
        bool folderInItsPlace = false;
        bool danglingLink = false;
        std::vector<std::pair<SystemCall, int>> faults = {};  // armed for the whole case
        int firstCounted = 1;
    };
    const std::string three = recordOf(3);
    const std::vector<Case> cases = {
        {.name = "a folder in its place", .record = nullptr, .folderInItsPlace = true},
        {.name = "a dangling link in its place", .record = nullptr, .danglingLink = true},
        {.name = "a full disk", .record = nullptr, .faults = {{SystemCall::Write, ENOSPC}}},
        {.name = "a full disk and a count of 3",
         .record = three.c_str(),
         .faults = {{SystemCall::Write, ENOSPC}},
         .firstCounted = 4},
        {.name = "a folder where nothing can be made or removed, and a count of 3",
         .record = three.c_str(),
         .faults = {{SystemCall::Mkostemp, EACCES}, {SystemCall::Unlink, EACCES}},
         .firstCounted = 4},
    };
    const std::string refusalRow =
        blanks(4) + " Departed at: 0907" + blanks(26) + "Invalid Password, Press ENTER" + blanks(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.path() / RecordFile);
        if (c.record != nullptr) folder.write(RecordFile, c.record);
        if (c.folderInItsPlace) std::filesystem::create_directory(folder.path() / RecordFile);
        if (c.danglingLink) std::filesystem::create_symlink("nowhere", folder.path() / RecordFile);
        run.wrongPasswordsInARow = 0;
        failureLog.wrongPasswords.clear();
        failureLog.recordsNotKept.clear();
        std::vector<std::unique_ptr<InjectedFault>> armed;
        for (const auto& [call, error] : c.faults) armed.push_back(std::make_unique<InjectedFault>(call, error));

        for (int k = 0; k < 2; ++k) {
            terminal.clearRecords();
            ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle) << "wrong password " << k + 1;
            EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep", "pause 64000", "discard keys"}));
            ASSERT_EQ(terminal.shownAtPauses().size(), 1u);
            EXPECT_EQ(rowOf(terminal.shownAtPauses().front(), 19), refusalRow);
        }
        EXPECT_EQ(failureLog.wrongPasswords, (std::vector<int>{c.firstCounted, c.firstCounted + 1}));
        ASSERT_EQ(failureLog.recordsNotKept.size(), 2u);
        EXPECT_NE(failureLog.recordsNotKept.front().find(RecordFile), std::string::npos)
            << failureLog.recordsNotKept.front();
        if (c.record != nullptr) {
            EXPECT_EQ(folder.read(RecordFile), c.record);  // left as it was
        }
        const bool somethingThere = c.record != nullptr || c.folderInItsPlace || c.danglingLink;
        EXPECT_EQ(folder.names().size(), somethingThere ? 2u : 1u) << "nothing left beside PW.TXT and the record";

        terminal.clearRecords();
        EXPECT_EQ(typePassword(Password), State::DrawMenuWhole);
        EXPECT_TRUE(terminal.pauses().empty());
        EXPECT_EQ(run.wrongPasswordsInARow, 0);
    }
}

// The count survives a start over in memory too: with the record broken, the
// next wrong password after a restart point still counts on.
TEST_F(WrongPasswords, TheCountInMemorySurvivesAStartOver) {
    std::filesystem::create_directory(folder.path() / RecordFile);
    ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle);
    ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
    run.ownerStatus = {"Ann", "Lab 2", "0907", "3pm", "ext 42"};
    ASSERT_EQ(tryWrongPassword(), State::PostMessageIdle);
    EXPECT_EQ(failureLog.wrongPasswords, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace leavemsg::testing
