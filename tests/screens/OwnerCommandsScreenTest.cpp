// The owner's commands: delete, print, start over and quit, and where each comes back.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"

namespace leavemsg::testing {
namespace {

const std::string DeleteQuestion = "  Are you Sure (Y/N)?" + blanks(51);  // columns 4-75
const std::string NothingToDelete = "There are no Messages to Delete, Press Enter..";
// 14 characters for columns 4-17, drawn blinking; the question after it fills columns 18-75 with
// its 58, trailing blanks included, so the two cover the whole menu line.
const std::string Warning = "  WARNING!!!!,";
const std::string QuitQuestion = " All Messages will be DELETED, Are You Sure (Y/N)?        ";

// The tests start logged in. runKeys leaves the states passed in trail; tests in which the program
// may end call runFrom instead, since they need its exit status and failure text.
class OwnerCommands : public OwnerScreenTest {
protected:
    void SetUp() override {
        OwnerScreenTest::SetUp();
        // The message files below hold one or two records, so a 3 on the screen comes from the
        // stored count and not from counting the file.
        run.messageCount = 3;
        logIn();
    }

    // Queues all keys before running, so a key meant for a later state waits until that state
    // reads it. The start need not be the menu line: the refusal test goes straight into the
    // delete question.
    void runKeys(State start, std::initializer_list<Key> keys) {
        terminal.clearRecords();
        for (const Key& key : keys) terminal.pushKey(key);
        terminal.pushIdlePolls(1);  // so the menu shows its first pass, then the script ends
        runSteps(start);
    }

    // MESSAGE.TXT as a folder with a file in it: it is there and cannot be deleted.
    void makeUndeletableMessageFile() {
        std::filesystem::create_directory(folder.path() / "MESSAGE.TXT");
        folder.write("MESSAGE.TXT/keep", "x");
    }
};

TEST_F(OwnerCommands, DeleteAndYesRemovesTheFileAndZeroesTheCount) {
    folder.write("MESSAGE.TXT", numberedRecords(2));
    for (const Key yes : {"Y", "y"}) {
        // The pass before set the count to 0 and deleted the file, so both are put back, or the
        // second pass would prove nothing.
        run.messageCount = 3;
        folder.write("MESSAGE.TXT", numberedRecords(2));
        runKeys(State::DrawMenuLine, {"D", yes});
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm, State::DrawMenuCount, State::DrawMenuLine, State::PrivateMenuKeys}));
        EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
        EXPECT_EQ(run.messageCount, 0);
        EXPECT_EQ(row(21, 4, 74), expectedCountRow("0"));
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
        EXPECT_EQ(terminal.beeps(), 1);  // the question's
    }

    // A reading after the deletion ends at once.
    runKeys(State::DrawMenuLine, {"R"});
    EXPECT_EQ(row(10, 16, 61), "No More Messages, Press ENTER to Continue.....");
}

TEST_F(OwnerCommands, DeleteAsksOnRowSeventeenWithTheCursorHidden) {
    // Puts text into the message area and shows the cursor, so the checks that both are gone by
    // the time of the question mean something.
    console.setColors(14, 0);
    console.moveCursor(9, 7);
    console.writeText("a message being read");
    console.setCursorVisible(true);
    runKeys(State::DrawMenuLine, {"D"});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm}));
    EXPECT_EQ(row(17, 4, 75), DeleteQuestion);
    EXPECT_TRUE(rowHasColors(console, 17, 4, 75, 15, 4));
    EXPECT_FALSE(console.cursorVisible());
    expectMessageAreaBlank();
}

TEST_F(OwnerCommands, DeleteAndNoKeepsTheFileAndRewritesTheCount) {
    const std::string file = numberedRecords(2);
    folder.write("MESSAGE.TXT", file);
    for (const Key no : {"N", "n"}) {
        runKeys(State::DrawMenuLine, {"d", no});
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm, State::DrawMenuCount, State::DrawMenuLine, State::PrivateMenuKeys}));
        EXPECT_EQ(folder.read("MESSAGE.TXT"), file);
        EXPECT_EQ(run.messageCount, 3);
        EXPECT_EQ(row(21, 4, 74), expectedCountRow("3"));
        EXPECT_TRUE(rowHasColors(console, 21, 69, 71, 14, 4));
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
    }
}

TEST_F(OwnerCommands, DeleteRefusesOtherKeysWithTwoBeepsAndAsksAgain) {
    folder.write("MESSAGE.TXT", numberedRecords(1));
    runKeys(State::DrawMenuLine, {"D", "x"});
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep", "beep", "beep"}));  // question, refusal, question
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm}));
    EXPECT_EQ(row(17, 4, 75), DeleteQuestion);

    runKeys(State::DeleteConfirm, {"\r", keys::extended(keys::ScanF1), "Y"});
    // One beep for the question, then two for each of the two refused keys, the refusal and the
    // question asked again: 1 + 2 + 2. Y adds none.
    EXPECT_EQ(terminal.beeps(), 5);
    EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
}

TEST_F(OwnerCommands, DeleteWithNothingToDeleteSaysSoAndKeepsTheCount) {
    // No file was written in this test. The idle poll that runKeys adds does not close the notice,
    // so the trail ends in DeleteConfirm.
    runKeys(State::DrawMenuLine, {"D", "Y"});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm}));
    EXPECT_EQ(row(10, 16, 61), NothingToDelete);
    EXPECT_TRUE(rowHasColors(console, 10, 16, 61, 30, 0));
    EXPECT_EQ(row(17, 4, 76), blanks(73));
    EXPECT_EQ(terminal.beeps(), 2);  // the question's and the message's

    // A key closes the notice and leads to DrawMenuLine without DrawMenuCount: the count was not
    // touched and still reads 3.
    runKeys(State::DrawMenuLine, {"D", "Y", "x"});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::DeleteConfirm, State::DrawMenuLine, State::PrivateMenuKeys}));
    EXPECT_EQ(row(10, 16, 61), blanks(46));
    EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
    EXPECT_EQ(run.messageCount, 3);
    EXPECT_EQ(row(21, 4, 74), expectedCountRow("3"));
}

TEST_F(OwnerCommands, PrintShowsThePromptForAPauseThenTheMenuLine) {
    runKeys(State::DrawMenuLine, {"p"});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::PrintPrompt, State::DrawMenuLine, State::PrivateMenuKeys}));
    // Has to be fatal, because the lines below take the first pause and its screen without looking
    // again.
    ASSERT_EQ(terminal.pauses().size(), 1u);
    EXPECT_GE(terminal.pauses()[0].count(), 1000);  // long enough to read
    EXPECT_LE(terminal.pauses()[0].count(), 5000);
    EXPECT_EQ(terminal.events().front(), "beep");

    // row() reads the live screen, which shows the menu line again by now, so the prompt is put
    // together from the cells kept at the pause.
    std::string shownRow;
    const ScreenCells& shown = terminal.shownAtPauses()[0];
    for (int c = 4; c <= 75; ++c) shownRow += static_cast<char>(shown[cellIndex(17, c)].character);
    EXPECT_EQ(shownRow, "  Press SHIFT - PRTSC" + blanks(51));
    EXPECT_EQ(shown[cellIndex(17, 4)].attribute, makeAttribute(15, 4));
    EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
}

TEST_F(OwnerCommands, QuitWarnsThenRefusesOtherKeysWithOneBeepEach) {
    // Unlike the delete question, this one is not asked again after a wrong key, so a refusal
    // costs one beep and not two.
    runKeys(State::DrawMenuLine, {"Q", "x", "\r", keys::extended(keys::ScanF1)});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::QuitConfirm}));
    EXPECT_EQ(terminal.events(), (std::vector<std::string>{"beep", "beep", "beep", "beep"}));  // warning, 3 refusals
    EXPECT_EQ(row(17, 4, 75), Warning + QuitQuestion);
    EXPECT_TRUE(rowHasColors(console, 17, 4, 17, 30, 4));  // the warning blinks
    EXPECT_TRUE(rowHasColors(console, 17, 18, 75, 15, 4));
}

TEST_F(OwnerCommands, QuitAndNoRedrawsTheWholeMenu) {
    const std::string file = numberedRecords(2);
    folder.write("MESSAGE.TXT", file);
    console.setColors(14, 0);
    // Spoils columns 4-74 of rows 18-22. Drawing just the count and the menu line would leave
    // letters standing, so their absence shows that the whole menu was drawn.
    for (int r = 18; r <= 22; ++r) {
        console.moveCursor(r, 4);
        console.writeText(std::string(71, 'z'));
    }
    for (const Key no : {"N", "n"}) {
        runKeys(State::DrawMenuLine, {"q", no});
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::QuitConfirm, State::DrawMenuWhole, State::DrawMenuCount, State::DrawMenuLine, State::PrivateMenuKeys}));
        expectWholeMenu("3");
        EXPECT_EQ(folder.read("MESSAGE.TXT"), file);
    }
}

TEST_F(OwnerCommands, QuitAndYesDeletesTheMessagesAndEndsWithStatusZero) {
    // The second pass counts on the first having deleted the file. Having nothing to delete is no
    // failure when quitting, whereas D shows a notice for it.
    for (const bool present : {true, false}) {
        if (present) folder.write("MESSAGE.TXT", numberedRecords(2));
        terminal.pushKeys({"Q", present ? "Y" : "y"});
        const auto result = runFrom(State::DrawMenuLine);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->exitStatus, 0);
        EXPECT_EQ(result->failure, "");
        EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
        for (const Cell& cell : console.cells()) ASSERT_EQ(cell, (Cell{' ', makeAttribute(7, 0)}));
    }
}

// D and Q by the state of the message file. Only a missing file means there
// are no messages; one that is there but will not go is the failure stop with
// its reason, and the messages stay where they are.
struct MessageFileState {
    const char* name;
    enum class Kind { Missing, FolderInItsPlace, LinkInItsPlace, ReadOnlyFolder } kind;
    std::string failure;  // empty: no failure stop
    // GoogleTest finds this by argument lookup and prints the name of the case in place of its raw
    // bytes.
    friend void PrintTo(const MessageFileState& c, std::ostream* out) { *out << c.name; }
};

// The base is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second testing::Test.
class DeleteAndQuit : public OwnerCommands, public ::testing::WithParamInterface<MessageFileState> {
protected:
    void SetUp() override {
        OwnerCommands::SetUp();
        switch (GetParam().kind) {
            case MessageFileState::Kind::Missing:
                break;
            case MessageFileState::Kind::FolderInItsPlace:
                makeUndeletableMessageFile();
                break;
            case MessageFileState::Kind::LinkInItsPlace:
                folder.write("elsewhere", numberedRecords(2));
                // A relative target is looked up from the folder of the link, so this points to
                // the file written just above.
                std::filesystem::create_symlink("elsewhere", folder.path() / "MESSAGE.TXT");
                break;
            case MessageFileState::Kind::ReadOnlyFolder:
                // Permission bits do not stop root, so the deletion would succeed and the case
                // would fail for no fault of the program.
                if (::geteuid() == 0) GTEST_SKIP() << "root may delete in a read-only folder";
                folder.write("MESSAGE.TXT", numberedRecords(2));
                // Deleting a file needs write permission on its folder, not on the file. This has
                // to come after the write above, which needs the same permission to create the
                // file.
                std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::owner_exec);
                break;
        }
    }

    bool stops() const { return !GetParam().failure.empty(); }

    void expectMessagesStillThere() {
        // A plain exists on the path would follow the link and answer for the file behind it;
        // symlink_status answers for the entry in the folder, which is what must stay.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder.path() / "MESSAGE.TXT")));
    }
};

TEST_P(DeleteAndQuit, DeleteSaysThereAreNoMessagesOnlyWhenThereAreNone) {
    terminal.pushKeys({"D", "Y"});
    if (stops()) terminal.pushKey("x");  // the key that ends the failure stop
    const auto result = runFrom(State::DrawMenuLine);
    if (!stops()) {
        EXPECT_EQ(result, std::nullopt);  // waiting for a key under the notice
        EXPECT_EQ(row(10, 16, 61), NothingToDelete);
        return;
    }
    ASSERT_TRUE(result.has_value()) << "the program went on as though nothing had failed";
    EXPECT_EQ(result->exitStatus, 1);
    EXPECT_EQ(result->failure, GetParam().failure);
    EXPECT_NE(row(10, 16, 61), NothingToDelete);
    expectMessagesStillThere();
}

TEST_P(DeleteAndQuit, QuitEndsWithStatusZeroOnlyWhenTheMessagesAreGone) {
    terminal.pushKeys({"Q", "Y"});
    if (stops()) terminal.pushKey("x");
    const auto result = runFrom(State::DrawMenuLine);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exitStatus, stops() ? 1 : 0);
    EXPECT_EQ(result->failure, GetParam().failure);
    if (stops()) expectMessagesStillThere();
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeleteAndQuit,
    ::testing::Values(
        MessageFileState{"missing", MessageFileState::Kind::Missing, ""},
        MessageFileState{"a folder in its place", MessageFileState::Kind::FolderInItsPlace,
                         "MESSAGE.TXT: it is a directory, not a file"},
        MessageFileState{"a link in its place", MessageFileState::Kind::LinkInItsPlace,
                         "MESSAGE.TXT: it is a symbolic link, which is not followed"},
        MessageFileState{"a read-only folder", MessageFileState::Kind::ReadOnlyFolder,
                         "MESSAGE.TXT: access was denied"}),
    CaseName{});

TEST_F(OwnerCommands, StartOverClearsThePanelAndTheCountAndKeepsTheFiles) {
    const std::string file = numberedRecords(2);
    folder.write("MESSAGE.TXT", file);
    // The restart empties the name, and an empty name makes the panel draw go into status entry,
    // where the keys run out.
    runKeys(State::DrawMenuLine, {"S"});
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::RestartPoint, State::DrawIdleFrame,
                                         State::DrawIdlePanel, State::StatusEntry}));  // waiting in the status entry
    EXPECT_EQ(run.messageCount, 0);
    EXPECT_EQ(run.ownerStatus.ownerName, "");
    EXPECT_EQ(row(17, 5, 74), " Name:" + blanks(38) + "Press L to leave a message");
    EXPECT_EQ(row(18, 5, 74), " Location:" + blanks(60));
    EXPECT_EQ(folder.read("MESSAGE.TXT"), file);
    EXPECT_EQ(folder.read("PW.TXT"), "\"secret\"\r\n");

    // The owner types the panel again, a visitor leaves one message, and the
    // next login counts only that one.
    terminal.clearRecords();
    for (const std::string text : {"Bo", "Hall", "4pm", "ext 7"}) {
        terminal.type(text);
        terminal.pushKey("\r");
    }
    terminal.pushKey("L");
    // The visitor's name and seven message lines, the last six empty.
    for (const std::string text : {"Visitor", "hello", "", "", "", "", "", ""}) {
        terminal.type(text);
        terminal.pushKey("\r");
    }
    terminal.pushKeys({"Y", "m"});
    terminal.type("secret");
    terminal.pushKeys({"\r", ""});
    // The run starts at the frame and not in StatusEntry, where the last one stopped; the queue
    // holds all answers from the owner's name to the password.
    runSteps(State::DrawIdleFrame);
    ASSERT_FALSE(trail.empty());
    EXPECT_EQ(trail.back(), State::PrivateMenuKeys);
    // The file now holds three records, two of them from before the restart, yet the menu shows 1,
    // the count kept since then.
    expectWholeMenu("1");
    // The new message is added behind the old ones, whose bytes stay as they were.
    EXPECT_EQ(folder.read("MESSAGE.TXT").substr(0, file.size()), file);
}

}  // namespace
}  // namespace leavemsg::testing
