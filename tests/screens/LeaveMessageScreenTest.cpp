// The visitor's path: the opened form, the question, the count, the message
// file, the wait after a stored message, and the blanking of the message area.
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "screens/MessageArea.h"
#include "support/RecordBytes.h"

namespace leavemsg::testing {
namespace {

// Row 17, columns 5-47: the panel's name label and the owner's name.
const std::string NameLabel = " Name: Ann" + blanks(33);


class LeaveMessage : public ScreenTest {
protected:
    // The morning of the record in the message file's worked example.
    static constexpr LocalDateTime Morning{1993, 4, 12, 9, 15, 0};

    void SetUp() override {
        clock.set(Morning);
        ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
        run.ownerStatus = {"Ann", "Lab 2", "0915", "3pm", "ext 42"};
        terminal.pushKey("L");
        ASSERT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), State::MessageEntry);
        terminal.clearRecords();
    }

    // Types the sender and message line 1 and ends every field with Enter.
    void typeForm(const std::string& sender, const std::string& line1) {
        terminal.type(sender);
        terminal.pushKey(Enter);
        terminal.type(line1);
        for (int i = 0; i < 7; ++i) terminal.pushKey(Enter);
    }
    void fillForm(const std::string& sender, const std::string& line1) {
        typeForm(sender, line1);
        ASSERT_EQ(runState(State::MessageEntry), State::EntryConfirm);
    }
    void storeMessage(const std::string& sender, const std::string& line1) {
        fillForm(sender, line1);
        terminal.pushKey("Y");
        ASSERT_EQ(runState(State::EntryConfirm), State::PostMessageIdle);
    }

    void expectMessageAreaBlank() {
        EXPECT_EQ(row(7, 24, 39), blanks(16));
        EXPECT_EQ(row(7, 47, 54), blanks(8));
        EXPECT_EQ(row(7, 66, 69), blanks(4));
        for (int r = 9; r <= 15; ++r) EXPECT_EQ(row(r, 7, 74), blanks(68)) << "row " << r;
    }
};

TEST_F(LeaveMessage, TheOpenedFormShowsThePromptAndIsStampedWithDateAndTime) {
    ASSERT_EQ(runState(State::MessageEntry), std::nullopt);  // waiting in the first field
    EXPECT_EQ(row(17, 5, 75), NameLabel + "You Must Complete the Entry!");
    EXPECT_TRUE(rowHasColors(console, 17, 48, 75, 15, 4));
    EXPECT_EQ(row(7, 41, 75), "Date: 04/12/93     Time: 0915     ║");
    EXPECT_TRUE(rowHasColors(console, 7, 47, 54, 14, 0));
    EXPECT_TRUE(rowHasColors(console, 7, 66, 69, 14, 0));
    EXPECT_EQ(console.cursorRow(), 7);
    EXPECT_EQ(console.cursorColumn(), 24);
    EXPECT_TRUE(console.cursorVisible());
}

TEST_F(LeaveMessage, ACompletedFormAsksWhetherItIsCorrect) {
    fillForm("Front desk", "Parcel arrived");
    EXPECT_EQ(row(17, 5, 75), NameLabel + "      Is This Correct (Y/N)?");
    EXPECT_TRUE(rowHasColors(console, 17, 48, 75, 15, 4));
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(LeaveMessage, YesCountsStoresAndLeavesTheMessageShown) {
    const std::vector<std::string> answers = {"Y", "y"};
    std::string expectedFile;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE("answer " + answers[i]);
        const std::string sender = "Visitor " + std::to_string(i + 1);
        fillForm(sender, "Parcel arrived");
        terminal.pushKey(answers[i]);
        ASSERT_EQ(runState(State::EntryConfirm), State::PostMessageIdle);

        const int count = int(i) + 1;
        EXPECT_EQ(run.messageCount, count);
        EXPECT_EQ(row(21, 5, 74), " Can be reached at: ext 42" + blanks(19) + "Number of Messages: " +
                                      std::to_string(count) + " " + blanks(3));
        EXPECT_TRUE(rowHasColors(console, 21, 69, 71, 14, 4));
        EXPECT_EQ(run.entryFieldNumber, 1);
        EXPECT_EQ(console.foreground(), 15);
        EXPECT_EQ(console.background(), 4);

        expectedFile += messageRecord(sender, "04/12/93", "0915", {"Parcel arrived"});
        EXPECT_EQ(folder.read("MESSAGE.TXT"), expectedFile);
        EXPECT_EQ(row(7, 24, 39), padTo(sender, 16));
        EXPECT_EQ(row(9, 7, 73), padTo("Parcel arrived", 67));
    }
}

TEST_F(LeaveMessage, NoStoresNothingAndBlanksTheMessageArea) {
    for (const std::string answer : {"N", "n"}) {
        SCOPED_TRACE("answer " + answer);
        fillForm("Front desk", "Parcel arrived");
        terminal.pushKey(answer);
        ASSERT_EQ(runState(State::EntryConfirm), State::DrawIdlePanel);
        EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
        EXPECT_EQ(run.messageCount, 0);
        EXPECT_EQ(run.entryFieldNumber, 1);
        expectMessageAreaBlank();
        // The next form starts again at the sender's field.
        typeForm("Courier", "");
        ASSERT_EQ(runState(State::MessageEntry), State::EntryConfirm);
        EXPECT_EQ(row(7, 24, 39), padTo("Courier", 16));
        EXPECT_EQ(terminal.beeps(), 0);
    }
}

TEST_F(LeaveMessage, EveryOtherKeyAtTheQuestionBeepsAndTheQuestionIsNotRewritten) {
    fillForm("Front desk", "Parcel arrived");
    console.moveCursor(17, 54);
    console.writeText("#");  // a mark that a rewrite of the question would cover

    const std::vector<Key> refused = {Enter, Escape, " ", "x", "L", "M", "1", F1, Up, Backspace, Euro, Emoji};
    for (const Key& key : refused) terminal.pushKey(key);
    ASSERT_EQ(runState(State::EntryConfirm), std::nullopt);
    EXPECT_EQ(terminal.beeps(), int(refused.size()));
    EXPECT_EQ(row(17, 48, 75), "      #s This Correct (Y/N)?");
    EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
    EXPECT_EQ(run.messageCount, 0);

    terminal.pushKey("Y");
    EXPECT_EQ(runState(State::EntryConfirm), State::PostMessageIdle);
}

TEST_F(LeaveMessage, TheStoredRecordIsByteForByteTheFilesLayout) {
    storeMessage("Front desk", "Parcel arrived");
    const std::string line1 = "\x22\x46\x72\x6F\x6E\x74\x20\x64\x65\x73\x6B\x20\x20\x20\x20\x20\x20\x22\x2C\x22"
                              "\x30\x34\x2F\x31\x32\x2F\x39\x33\x22\x2C\x22\x30\x39\x31\x35\x22\x0D\x0A";
    std::string expected = line1 + "\"Parcel arrived" + blanks(53) + "\"\r\n";
    for (int i = 0; i < 6; ++i) expected += "\"\"\r\n";
    ASSERT_EQ(expected.size(), 133u);
    EXPECT_EQ(folder.read("MESSAGE.TXT"), expected);
}

TEST_F(LeaveMessage, AMessageCarriesTheTimeItsFormWasOpened) {
    clock.set({1993, 4, 12, 23, 58, 30});
    fillForm("Night guard", "Door left open");
    EXPECT_EQ(row(7, 66, 69), "2358");

    clock.set({1993, 4, 13, 0, 1, 0});  // confirmed after midnight
    terminal.pushKey("Y");
    ASSERT_EQ(runState(State::EntryConfirm), State::PostMessageIdle);
    EXPECT_EQ(folder.read("MESSAGE.TXT"), messageRecord("Night guard", "04/12/93", "2358", {"Door left open"}));

    // The clock goes on, and the date at the top follows midnight.
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runState(State::PostMessageIdle), std::nullopt);
    EXPECT_EQ(row(4, 13, 20), "04/13/93");
    EXPECT_EQ(row(4, 66, 73), "00:01:00");
}

TEST_F(LeaveMessage, AFormOpenedAfterMidnightCarriesTheNewDay) {
    // A desk started a second before midnight, and a form opened just after it.
    clock.set({1993, 4, 12, 23, 59, 59});
    ASSERT_EQ(runState(State::RestartPoint), State::DrawIdleFrame);
    run.ownerStatus = {"Ann", "Lab 2", "2359", "3pm", "ext 42"};
    terminal.pushKey("L");
    ASSERT_EQ(runThrough(State::DrawIdleFrame, State::IdleLoop), State::MessageEntry);
    EXPECT_EQ(row(4, 13, 20), "04/12/93");

    clock.set({1993, 4, 13, 0, 0, 1});
    fillForm("Night guard", "Door left open");
    EXPECT_EQ(row(7, 47, 54), "04/13/93");
    EXPECT_EQ(row(7, 66, 69), "0000");
    terminal.pushKey("Y");
    ASSERT_EQ(runState(State::EntryConfirm), State::PostMessageIdle);
    EXPECT_EQ(folder.read("MESSAGE.TXT"), messageRecord("Night guard", "04/13/93", "0000", {"Door left open"}));

    terminal.pushIdlePolls(1);
    ASSERT_EQ(runState(State::PostMessageIdle), std::nullopt);
    EXPECT_EQ(row(4, 13, 20), "04/13/93");
}

TEST_F(LeaveMessage, ATypedDoubleQuoteIsShownAndStoredAsAnApostrophe) {
    storeMessage("Bob \"B\"", "He said \"hi\", then left");
    EXPECT_EQ(row(7, 24, 39), padTo("Bob 'B'", 16));
    EXPECT_EQ(row(9, 7, 73), padTo("He said 'hi', then left", 67));
    EXPECT_EQ(folder.read("MESSAGE.TXT"), messageRecord("Bob 'B'", "04/12/93", "0915", {"He said 'hi', then left"}));
}

TEST_F(LeaveMessage, AfterAStoredMessageTheWaitShowsTheHintDateAndClock) {
    storeMessage("Front desk", "Parcel arrived");
    clock.set({1993, 4, 12, 9, 16, 42});
    terminal.pushIdlePolls(1);
    ASSERT_EQ(runState(State::PostMessageIdle), std::nullopt);
    EXPECT_EQ(row(17, 5, 75), NameLabel + " Press L to leave a message ");
    EXPECT_TRUE(rowHasColors(console, 17, 49, 75, 15, 4));
    EXPECT_EQ(row(4, 13, 20), "04/12/93");
    EXPECT_EQ(row(4, 66, 73), "09:16:42");
    EXPECT_TRUE(rowHasColors(console, 4, 13, 20, 14, 0));
    EXPECT_TRUE(rowHasColors(console, 4, 66, 73, 14, 0));
    EXPECT_FALSE(console.cursorVisible());
}

TEST_F(LeaveMessage, AfterAStoredMessageLStartsTheNextAndEveryOtherKeyOpensThePasswordPrompt) {
    storeMessage("Front desk", "Parcel arrived");
    for (const Key& key : std::vector<Key>{"M", "m", Enter, Escape, "x", " ", F1, Up, Euro, Kana, Emoji}) {
        SCOPED_TRACE("key code " + std::to_string(int(static_cast<unsigned char>(key.back()))));
        terminal.pushKey(key);
        EXPECT_EQ(runState(State::PostMessageIdle), State::PasswordPrompt);
        EXPECT_EQ(row(9, 7, 73), padTo("Parcel arrived", 67));  // the message stays shown
        EXPECT_EQ(terminal.beeps(), 0);
    }
    for (const Key& key : std::vector<Key>{"L", "l"}) {
        SCOPED_TRACE("key " + key);
        terminal.pushKey(key);
        EXPECT_EQ(runState(State::PostMessageIdle), State::MessageEntry);
        expectMessageAreaBlank();
        EXPECT_TRUE(console.cursorVisible());
    }
}

TEST_F(LeaveMessage, TwoMessagesInARowAreCountedAndAppended) {
    typeForm("First", "one");
    terminal.pushKey("Y");
    terminal.pushKey("L");
    typeForm("Second", "two");
    terminal.pushKey("y");
    terminal.pushIdlePolls(1);
    EXPECT_EQ(runFrom(State::MessageEntry), std::nullopt);  // waiting after the second message

    EXPECT_EQ(run.messageCount, 2);
    EXPECT_EQ(row(21, 69, 74), " 2    ");
    EXPECT_EQ(folder.read("MESSAGE.TXT"), messageRecord("First", "04/12/93", "0915", {"one"}) +
                                              messageRecord("Second", "04/12/93", "0915", {"two"}));
    EXPECT_EQ(row(7, 24, 39), padTo("Second", 16));
    EXPECT_EQ(row(9, 7, 73), padTo("two", 67));
}

TEST_F(LeaveMessage, ACancelLeavesTheExclamationMarkAndNoLeavesTheQuestionMarkAtColumn75) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::string leftAt75;
    };
    const std::vector<Case> cases = {
        {"cancel from the first field", {Backspace}, "!"},
        {"no at the question", {"a", Enter, Enter, Enter, Enter, Enter, Enter, Enter, Enter, "N"}, "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Key& key : c.keys) terminal.pushKey(key);
        terminal.pushIdlePolls(1);
        EXPECT_EQ(runFrom(State::MessageEntry), std::nullopt);  // back in the idle loop

        EXPECT_EQ(row(17, 5, 75), " Name: Ann" + blanks(34) + "Press L to leave a message" + c.leftAt75);
        EXPECT_EQ(row(21, 69, 74), blanks(6));  // the count is not written by the panel redraw
        EXPECT_EQ(run.messageCount, 0);
        EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
        expectMessageAreaBlank();
        terminal.pushKey("L");
        ASSERT_EQ(runThrough(State::DrawIdlePanel, State::IdleLoop), State::MessageEntry);
    }
}

TEST_F(LeaveMessage, AFailedAppendStopsTheProgramAfterTheCountIsShown) {
    std::filesystem::create_directory(folder.path() / "MESSAGE.TXT");
    typeForm("Front desk", "Parcel arrived");
    terminal.pushKey("Y");
    terminal.pushKey("x");  // the key the failure report waits for
    const std::optional<ProgramResult> result = runFrom(State::MessageEntry);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->exitStatus, 1);
    EXPECT_FALSE(result->failure.empty());
    EXPECT_EQ(run.messageCount, 1);
    EXPECT_EQ(row(21, 69, 71), " 1 ");
}

TEST_F(LeaveMessage, WhatTheAppendSetRightFirstIsToldToTheJournal) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> told;
    };
    const std::string old = messageRecord("Old", "04/11/93", "1700", {"Kept"});
    const std::string hidden = messageRecord("Hidden", "04/11/93", "1800", {"After the mark"});
    const std::vector<Case> cases = {
        {"a whole file", old, {}},
        {"a code 26 far back", old + "\x1A" + hidden,
         {"MESSAGE.TXT: an end-of-text mark (code 26) at byte " + std::to_string(old.size()) +
          " hid every message after it; its " + std::to_string(hidden.size() + 1) + " bytes from byte " +
          std::to_string(old.size()) + " were moved to MESSAGE.TXT.torn before the new message"}},
        {"a message cut short", old + hidden.substr(0, 40),
         {"MESSAGE.TXT: a message cut short at its end; its 40 bytes from byte " + std::to_string(old.size()) +
          " were moved to MESSAGE.TXT.torn before the new message"}},
        {"a last field without its end", old.substr(0, old.size() - 3),
         {"MESSAGE.TXT: the last message's last field had no end and was closed before the new message"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.path() / "MESSAGE.TXT");
        folder.write("MESSAGE.TXT", c.file);
        failureLog.messageFileRepairs.clear();
        storeMessage("Front desk", "Parcel arrived");
        EXPECT_EQ(failureLog.messageFileRepairs, c.told);
        terminal.pushKey("L");
        ASSERT_EQ(runState(State::PostMessageIdle), State::MessageEntry);
    }
}

TEST_F(LeaveMessage, BlankMessageAreaWritesExactlyTheAreaInYellowOnBlack) {
    console.setColors(2, 5);
    for (int r = 1; r <= 25; ++r) {
        console.moveCursor(r, 1);
        console.writeText(std::string(80, '#'));
    }
    blankMessageArea(console);

    const auto inArea = [](int r, int c) {
        if (r == 7) return (c >= 24 && c <= 39) || (c >= 47 && c <= 54) || (c >= 66 && c <= 69);
        return r >= 9 && r <= 15 && c >= 7 && c <= 74;
    };
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const Cell expected = inArea(r, c) ? Cell{' ', makeAttribute(14, 0)} : Cell{'#', makeAttribute(2, 5)};
            ASSERT_EQ(console.cell(r, c), expected) << "row " << r << " column " << c;
        }
    }
    EXPECT_EQ(console.foreground(), 14);
    EXPECT_EQ(console.background(), 0);
}

}  // namespace
}  // namespace leavemsg::testing
