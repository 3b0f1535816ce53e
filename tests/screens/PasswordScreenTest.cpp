// The password gate and the change of password.
#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"
#include "ScreenChanges.h"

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

// The Enter that ends "Invalid Password, Press ENTER". Keys typed during the
// wait before it are dropped, so it comes after an idle poll, which marks in
// the script where the wait ended.
void answerTheRefusal(ScriptedTerminal& terminal) {
    terminal.pushIdlePolls(1);
    terminal.pushKey("\r");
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

    ASSERT_EQ(trail.front(), State::DrawMenuWhole);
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
        if (!c.opens) answerTheRefusal(terminal);
        EXPECT_EQ(runState(State::PasswordPrompt), c.opens ? State::DrawMenuWhole : State::PostMessageIdle)
            << "\"" << c.typed << "\"";
    }
}

TEST_F(PasswordScreen, WrongPasswordBeepsWaitsForEnterThenRestoresTheHint) {
    terminal.type("guess");
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);  // the wait before the refusal takes keys
    terminal.type("ab");        // keys other than Enter do not end the refusal, and show nowhere
    EXPECT_EQ(runState(State::PasswordPrompt), std::nullopt);
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep", "pause 1000", "discard keys"}));
    EXPECT_EQ(row(19, 49, 80), "Invalid Password, Press ENTER" + blanks(3));
    EXPECT_TRUE(rowHasColors(console, 19, 49, 79, 15, 4));
    EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), "guess"));

    terminal.clearRecords();
    terminal.type("guess");
    terminal.pushKey("\r");
    answerTheRefusal(terminal);
    EXPECT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);
    EXPECT_EQ(terminal.beeps(), 1);
    EXPECT_EQ(row(19, 5, 77), " Departed at: 0907" + blanks(26) + "(Press M for private Menu)   ");
    EXPECT_TRUE(rowHasColors(console, 19, 49, 77, 15, 4));
    EXPECT_TRUE(nowhereOnScreen(console.cells(), "guess"));
}

// Rows 19 and 20 of the main screen as the panel's design gives them.
const std::string DepartedRow = blanks(4) + " Departed at: 0907" + blanks(26) + "(Press M for private Menu)" + blanks(6);
const std::string WillReturnRow = blanks(4) + " Will Return at: 3pm" + blanks(56);

TEST_F(PasswordScreen, NeitherAWrongPasswordNorWhatIsTypedAtTheRefusalStaysOnThePanel) {
    const ScreenCells mainScreen = console.cells();
    ASSERT_EQ(row(19), DepartedRow);
    ASSERT_EQ(row(20), WillReturnRow);

    // A guess long enough to run from column 70 past the row's end into the
    // label of row 20, then the password typed again at the refusal, as an
    // owner may well do.
    terminal.type(std::string(40, 'g'));
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);
    terminal.type(Password);
    terminal.pushKey("\r");
    ASSERT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);

    // While the refusal waited for Enter: its prompt alone, the panel whole.
    const ScreenCells& atTheRefusal = terminal.lastShown();
    ScreenCells refusal = mainScreen;
    for (int column = 49; column <= 77; ++column) {
        refusal[cellIndex(19, column)] =
            Cell{static_cast<std::uint8_t>("Invalid Password, Press ENTER"[column - 49]), makeAttribute(15, 4)};
    }
    EXPECT_TRUE(unchangedOutside(refusal, atTheRefusal));
    EXPECT_TRUE(nowhereOnScreen(atTheRefusal, Password));
    // Afterwards the screen is the main screen again, cell for cell.
    EXPECT_TRUE(unchangedOutside(mainScreen, console.cells()));
    EXPECT_EQ(row(19), DepartedRow);
    EXPECT_EQ(row(20), WillReturnRow);
}

TEST_F(PasswordScreen, TheRightPasswordLeavesNoMaskOutsideTheMenu) {
    const std::string longPassword = "a password of thirty letters..";
    folder.write("PW.TXT", "\"" + longPassword + "\"\r\n");
    const ScreenCells mainScreen = console.cells();
    terminal.type(longPassword);
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);
    runSteps(State::PasswordPrompt);

    ASSERT_EQ(trail.front(), State::DrawMenuWhole);
    expectWholeMenu("0");
    // The menu draws columns 4-74 of rows 18-22 and its menu line over
    // columns 4-76 of row 17; the masks that ran past column 74 into row 20
    // are gone as well.
    EXPECT_TRUE(unchangedOutside(mainScreen, console.cells(), {{17, 17, 4, 76}, {18, 22, 4, 74}}));
    EXPECT_EQ(row(19), blanks(80));
    EXPECT_TRUE(nowhereOnScreen(console.cells(), std::string(1, Console::MaskCharacter)));
}

TEST_F(PasswordScreen, ANewPasswordLeavesNoMaskBehind) {
    logIn();
    const ScreenCells menu = console.cells();
    // From column 58 the new password runs past the row's end into row 18,
    // which the menu line does not redraw.
    terminal.pushKey("C");
    terminal.type(std::string(40, 'n'));
    terminal.pushKey("\r");
    terminal.pushIdlePolls(1);
    runSteps(State::DrawMenuLine);

    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::ChangePassword, State::DrawMenuLine,
                                         State::PrivateMenuKeys}));
    EXPECT_TRUE(unchangedOutside(menu, console.cells()));
    EXPECT_EQ(row(18), blanks(80));
    EXPECT_EQ(typePassword(std::string(40, 'n')), State::DrawMenuWhole);
}

TEST_F(PasswordScreen, ChangePasswordStoresTheNewOneTypedOnceAndMasked) {
    for (const std::string newPassword : {"new pass", "  "}) {
        folder.write("PW.TXT", "\"secret\"\r\n");
        logIn();

        terminal.pushKey("C");
        terminal.type("new");  // the script runs out before Enter
        runSteps(State::DrawMenuLine);
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::ChangePassword}));
        EXPECT_EQ(row(17, 4, 76), "  Type in a New Password and Press ENTER to continue: ***" + blanks(16));
        EXPECT_TRUE(rowHasColors(console, 17, 4, 57, 15, 4));
        EXPECT_TRUE(rowHasColors(console, 17, 58, 60, 4, 4));
        EXPECT_TRUE(nowhereOnScreen(terminal.lastShown(), "new"));

        terminal.type(newPassword);
        terminal.pushKey("\r");
        terminal.pushIdlePolls(1);
        runSteps(State::ChangePassword);
        EXPECT_EQ(trail.front(), State::DrawMenuLine);
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
        EXPECT_EQ(terminal.beeps(), 0);
        if (newPassword != "  ") {
            EXPECT_TRUE(nowhereOnScreen(console.cells(), newPassword));
            EXPECT_EQ(folder.read("PW.TXT").find(newPassword), std::string::npos) << "stored in plain text";
        }

        // The old password is refused from now on, the new one accepted.
        terminal.type(Password);
        terminal.pushKey("\r");
        answerTheRefusal(terminal);
        EXPECT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle);
        EXPECT_EQ(typePassword(newPassword), State::DrawMenuWhole) << "\"" << newPassword << "\"";
    }
}

TEST_F(PasswordScreen, AnEmptyNewPasswordBeepsAndKeepsTheOldOne) {
    // Enter alone would let anyone open the menu with M and Enter.
    logIn();
    const std::string stored = folder.read("PW.TXT");
    terminal.pushKeys({"C", "\r"});
    terminal.pushIdlePolls(1);
    runSteps(State::DrawMenuLine);
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::ChangePassword, State::DrawMenuLine,
                                         State::PrivateMenuKeys}));
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep"}));
    EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
    EXPECT_EQ(folder.read("PW.TXT"), stored);

    terminal.pushKey("\r");
    answerTheRefusal(terminal);
    EXPECT_EQ(runState(State::PasswordPrompt), State::PostMessageIdle) << "Enter alone opened the menu";
    EXPECT_EQ(typePassword(Password), State::DrawMenuWhole);
}

TEST_F(PasswordScreen, AnEmptyPasswordStoredBeforeStillOpensTheMenu) {
    folder.write("PW.TXT", "\"\"\r\n");
    EXPECT_EQ(typePassword(""), State::DrawMenuWhole);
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
