// The password gate and the change of password.
#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

using PasswordScreen = OwnerScreenTest;

// No row of the cells holds the text, nor any row the terminal was last shown.
::testing::AssertionResult nowhereOnScreen(const ScreenCells& cells, const std::string& text) {
    for (int r = 1; r <= ScreenRows; ++r) {
        std::string line;
        for (int c = 1; c <= ScreenColumns; ++c) line += static_cast<char>(cells[cellIndex(r, c)].character);
        if (line.find(text) != std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << text << "\" stands on row " << r;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PasswordScreen, PromptReplacesTheHintAndTheTypedCharactersAreMaskedRedOnRed) {
    terminal.type("secre");  // the script runs out before Enter
    EXPECT_EQ(runState(State::PasswordPrompt), std::nullopt);

    EXPECT_EQ(row(19, 49, 80), "Enter your Password: *****" + blanks(6));
    EXPECT_TRUE(rowHasColors(console, 19, 49, 69, 15, 4));
    EXPECT_TRUE(rowHasColors(console, 19, 70, 74, 4, 4));
    EXPECT_EQ(row(19, 5, 48), " Departed at: 0907" + blanks(26));  // the panel's label and value stay
    EXPECT_EQ(console.cursorRow(), 19);
    EXPECT_EQ(console.cursorColumn(), 75);
    for (const std::string part : {"secre", "secr", "ecre"}) {
        EXPECT_TRUE(nowhereOnScreen(console.cells(), part));
        EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), part));
    }
}

TEST_F(PasswordScreen, RightPasswordOpensTheWholeMenuWithTheCount) {
    run.messageCount = 4;
    terminal.type("secret");
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);
    runSteps(State::PasswordPrompt);

    ASSERT_EQ(trail.front(), State::PrivateMenuWholeMenu);
    expectWholeMenu("4");
    EXPECT_EQ(terminal.beeps(), 0);
    EXPECT_TRUE(nowhereOnScreen(console.cells(), "secret"));
    EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), "secret"));
}

TEST_F(PasswordScreen, OnlyTheExactTextMatches) {
    struct Case {
        std::string typed;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"Secret", false}, {"secret ", false}, {" secret", false}, {"secre", false},
        {"", false},       {"secrets", false}, {"secret", true},  // a refusal does not block the right one
    };
    for (const Case& c : cases) {
        terminal.type(c.typed);
        terminal.pushKey("\r");
        if (!c.opens) terminal.pushKey("\r");  // for "Invalid Password, Press ENTER"
        EXPECT_EQ(runState(State::PasswordPrompt), c.opens ? State::PrivateMenuWholeMenu : State::PostMessageIdle)
            << "\"" << c.typed << "\"";
    }
}

TEST_F(PasswordScreen, WrongPasswordBeepsWaitsForEnterThenRestoresTheHint) {
    terminal.type("guess");
    terminal.pushKey("\r");
    terminal.type("ab");  // keys other than Enter do not end the refusal
    EXPECT_EQ(runState(State::PasswordPrompt), std::nullopt);
    EXPECT_EQ(terminal.events(), std::vector<std::string>{"beep"});
    EXPECT_EQ(row(19, 49, 80), "Invalid Password, Press ENTERab ");
    EXPECT_TRUE(rowHasColors(console, 19, 49, 79, 15, 4));
    EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), "guess"));

    terminal.clearRecords();
    terminal.type("guess");
    terminal.pushKey("\r");
    terminal.pushKey("\r");
    EXPECT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_EQ(row(19, 5, 77), " Departed at: 0907" + blanks(26) + "(Press M for private Menu)   ");
    EXPECT_TRUE(rowHasColors(console, 19, 49, 77, 15, 4));
    EXPECT_TRUE(nowhereOnScreen(console.cells(), "guess"));
}

TEST_F(PasswordScreen, ChangePasswordStoresTheNewOneTypedOnceAndMasked) {
    for (const std::string newPassword : {"new pass", ""}) {
        folder.write("PW.TXT", "\"secret\"\r\n");
        logIn();

        terminal.pushKey("C");
        terminal.type("new");  // the script runs out before Enter
        runSteps(State::PrivateMenuLine);
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::ChangePassword}));
        EXPECT_EQ(row(17, 4, 76), "  Type in a New Password and Press ENTER to continue: ***" + blanks(16));
        EXPECT_TRUE(rowHasColors(console, 17, 4, 57, 15, 4));
        EXPECT_TRUE(rowHasColors(console, 17, 58, 60, 4, 4));
        EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), "new"));

        terminal.type(newPassword);
        terminal.pushKey("\r");
        terminal.pushIdlePolls(1);
        runSteps(State::ChangePassword);
        EXPECT_EQ(trail.front(), State::PrivateMenuLine);
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
        EXPECT_EQ(terminal.beeps(), 0);
        if (!newPassword.empty()) {
            EXPECT_TRUE(nowhereOnScreen(console.cells(), newPassword));
            EXPECT_EQ(folder.read("PW.TXT").find(newPassword), std::string::npos) << "stored in plain text";
        }

        // The old password is refused from now on, the new one accepted.
        terminal.type(Password);
        terminal.pushKeys({"\r", "\r"});  // the second for "Invalid Password, Press ENTER"
        EXPECT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);
        EXPECT_EQ(typePassword(newPassword), State::PrivateMenuWholeMenu) << "\"" << newPassword << "\"";
    }
}

TEST_F(PasswordScreen, UnreadablePasswordFileStopsTheProgramWithoutTheMenu) {
    struct Case {
        bool fileExists;
        std::string reasonPart;
    };
    for (const Case& c : {Case{false, "not found"}, Case{true, ""}}) {
        console.clearScreen();
        std::filesystem::remove(folder.path() / "PW.TXT");
        if (c.fileExists) folder.write("PW.TXT", "");
        terminal.type("secret");
        terminal.pushKey("\r");
        terminal.pushKey(" ");  // the key that ends the failure stop
        const auto result = runFrom(State::PasswordPrompt);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->exitStatus, 1);
        EXPECT_NE(result->failure.find("PW.TXT"), std::string::npos) << result->failure;
        EXPECT_NE(result->failure.find(c.reasonPart), std::string::npos) << result->failure;
        EXPECT_NE(row(20).find("PW.TXT"), std::string::npos) << row(20);  // the report at the cursor
        EXPECT_EQ(row(17, 4, 75).find("<R>ead"), std::string::npos);
    }
}

}  // namespace
}  // namespace leavemsg::testing
