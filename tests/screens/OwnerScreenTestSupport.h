#pragma once
// What the tests of the owner's screens share: a main screen waiting at the
// password prompt, a way to log in, a runner that follows the states as the
// program does and records them, and message records written out byte by byte.

#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "support/RecordBytes.h"

namespace leavemsg::testing {

// The menu line and the count row as the menu's design gives them.
inline const std::string ExpectedMenuLine =
    "<R>ead,<D>elete,<P>rint Messages,<C>hange Password,<S>art Over or <Q>uit";
inline std::string expectedCountRow(const std::string& digits) {  // columns 4-74
    return blanks(46) + "Number of Messages: " + digits + " " + blanks(4 - digits.size());
}

// Records numbered from 1: sender "Sender 001", line 1 "Message number 001".
inline std::string numbered(int n) {
    std::string digits = std::to_string(n);
    return std::string(3 - digits.size(), '0') + digits;
}
inline std::string numberedRecords(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += messageRecord("Sender " + numbered(n), "04/12/93", "0915", {"Message number " + numbered(n)});
    }
    return bytes;
}

class OwnerScreenTest : public ScreenTest {
protected:
    static constexpr const char* Password = "secret";

    // The states entered by runSteps, in order; the last one is where it
    // stopped (waiting for a key, or Ended).
    std::vector<State> trail;

    void SetUp() override {
        folder.write("PW.TXT", "\"secret\"\r\n");
        ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
        run.ownerStatus = {"Ann", "Lab 2", "0907", "3pm", "ext 42"};
        terminal.pushKey("M");
        ASSERT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), State::PasswordPrompt);
        terminal.clearRecords();
    }

    // Types the password and Enter at the waiting prompt.
    std::optional<State> typePassword(const std::string& password) {
        terminal.type(password);
        terminal.pushKey("\r");
        return runState(State::PasswordPrompt);
    }

    // From the main screen into the private menu: the menu then waits in its key loop.
    void logIn() {
        ASSERT_EQ(typePassword(Password), State::DrawMenuWhole);
        terminal.pushIdlePolls(1);
        runSteps(State::DrawMenuWhole);
        terminal.clearRecords();
    }

    // Runs the states from `start` as the program does, until the key script
    // runs out or the program ends.
    void runSteps(State start) {
        trail.clear();
        State state = start;
        try {
            while (state != State::Ended) {
                state = leavemsg::runState(session, state);
                trail.push_back(state);
            }
        } catch (const ScriptExhausted&) {
        }
    }

    // The menu area as the whole menu draws it, the count given.
    void expectWholeMenu(const std::string& countDigits) {
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
        for (int r = 18; r <= 20; ++r) EXPECT_EQ(row(r, 4, 74), blanks(71)) << "row " << r;
        EXPECT_EQ(row(21, 4, 74), expectedCountRow(countDigits));
        EXPECT_EQ(row(22, 4, 74), blanks(71));
        for (int r = 17; r <= 22; ++r) {
            EXPECT_TRUE(rowHasColors(console, r, 4, r == 21 ? 68 : 74, 15, 4)) << "row " << r;
        }
        EXPECT_TRUE(rowHasColors(console, 21, 69, 69 + static_cast<int>(countDigits.size()) + 1, 14, 4));
    }

    // Rows 9-15 from column 7 and the sender, date and time cells of row 7 are blank.
    void expectMessageAreaBlank() {
        EXPECT_EQ(row(7, 24, 39), blanks(16));
        EXPECT_EQ(row(7, 47, 54), blanks(8));
        EXPECT_EQ(row(7, 66, 69), blanks(4));
        for (int r = 9; r <= 15; ++r) EXPECT_EQ(row(r, 7, 74), blanks(68)) << "row " << r;
    }
};

}  // namespace leavemsg::testing
