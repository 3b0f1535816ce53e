// The message reader: the records one by one, the end message, the limit of 100.
#include <fcntl.h>
#include <sys/file.h>

#include <string>
#include <vector>

#include "OwnerScreenTestSupport.h"
#include "ScreenChanges.h"
#include "files/FileDescriptor.h"

namespace leavemsg::testing {
namespace {

const std::string EndMessage = "No More Messages, Press ENTER to Continue.....";
const std::string ContinueLine = "  Press ENTER to Continue" + blanks(48);  // columns 4-76

// Each look at the reader starts again at the menu line, presses R and as many keys as needed, and
// stops where the keys run out. The trail then shows which states were passed.
class MessageReader : public OwnerScreenTest {
protected:
    void SetUp() override {
        OwnerScreenTest::SetUp();
        // The count stays 2 whatever the file holds; expectBackAtTheMenuLine uses this to show
        // that reading neither recounts nor changes it.
        run.messageCount = 2;
        logIn();
    }

    // R at the menu, then `keysAfter` keys: the reader then waits on what it shows next.
    void readWithKeys(int keysAfter) {
        terminal.clearRecords();
        terminal.pushKey("R");
        // The keys take turns, x, Enter, F1, x and so on, because the reader also moves on at keys
        // other than the Enter its line asks for.
        for (int i = 0; i < keysAfter; ++i) terminal.pushKey(i % 3 == 0 ? "x" : i % 3 == 1 ? "\r" : keys::extended(keys::ScanF1));
        runSteps(State::DrawMenuLine);
    }

    // n counts from 1. The trail check is the same for each record, because the reader goes from
    // one message to the next without leaving its state.
    void expectRecordShown(int n) {
        EXPECT_EQ(row(7, 24, 39), padTo("Sender " + numbered(n), 16)) << "record " << n;
        EXPECT_EQ(row(7, 47, 54), "04/12/93");
        EXPECT_EQ(row(7, 66, 69), "0915");
        EXPECT_EQ(row(9, 7, 74), padTo("Message number " + numbered(n), 68));
        for (int r = 10; r <= 15; ++r) EXPECT_EQ(row(r, 7, 74), blanks(68)) << "row " << r;
        EXPECT_TRUE(rowHasColors(console, 7, 24, 39, 14, 0));
        EXPECT_TRUE(rowHasColors(console, 9, 7, 73, 14, 0));
        EXPECT_EQ(row(17, 4, 76), ContinueLine);
        EXPECT_TRUE(rowHasColors(console, 17, 4, 76, 15, 4));
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::MessageReader}));
    }

    void expectEndMessageShown() {
        EXPECT_EQ(row(10, 16, 61), EndMessage);
        EXPECT_TRUE(rowHasColors(console, 10, 16, 61, 30, 0));  // blinking yellow on black
        // The Continue line is gone because the end message carries its own request for a key.
        EXPECT_EQ(row(17, 4, 76), blanks(73));
        EXPECT_EQ(row(9, 7, 74), blanks(68));
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::MessageReader}));
    }

    void expectBackAtTheMenuLine() {
        ASSERT_FALSE(trail.empty());
        EXPECT_EQ(trail.back(), State::PrivateMenuKeys);
        EXPECT_EQ(row(17, 4, 75), ExpectedMenuLine);
        expectMessageAreaBlank();
        EXPECT_EQ(row(21, 4, 74), expectedCountRow("2"));
        EXPECT_EQ(run.messageCount, 2);
    }
};

TEST_F(MessageReader, NoRecordsGoesStraightToTheEndMessage) {
    // The missing file has to come first, since nothing in the loop takes the written one away.
    for (const bool fileExists : {false, true}) {
        if (fileExists) folder.write("MESSAGE.TXT", "");
        readWithKeys(0);
        expectEndMessageShown();
        EXPECT_EQ(terminal.events(), std::vector<std::string>{"beep"});

        readWithKeys(1);
        expectBackAtTheMenuLine();
        EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::MessageReader, State::DrawMenuLine,
                                             State::PrivateMenuKeys}));
    }
}

TEST_F(MessageReader, ThreeRecordsOneAfterTheOtherThenTheEndMessage) {
    const std::string file = numberedRecords(3);
    folder.write("MESSAGE.TXT", file);
    for (int n = 1; n <= 3; ++n) {
        // Each round starts reading from the first record again: for n = 3 it sends R, x and Enter
        // and then finds the third record waiting.
        readWithKeys(n - 1);
        expectRecordShown(n);
        EXPECT_EQ(terminal.beeps(), 0);
    }
    readWithKeys(3);
    expectEndMessageShown();
    EXPECT_EQ(terminal.events(), std::vector<std::string>{"beep"});

    readWithKeys(4);
    expectBackAtTheMenuLine();
    EXPECT_EQ(folder.read("MESSAGE.TXT"), file);  // reading changes nothing
}

TEST_F(MessageReader, MessageAreaIsBlankedBetweenTwoMessages) {
    // A record with all seven lines and one whose lines are empty, as a visitor may leave them.
    std::string first = "\"Front desk      \",\"04/12/93\",\"0915\"\r\n";
    for (int i = 1; i <= 7; ++i) first += "\"line " + std::to_string(i) + "\"\r\n";
    const std::string second = "\"\",\"04/13/93\",\"1002\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";
    folder.write("MESSAGE.TXT", first + second);

    readWithKeys(0);
    EXPECT_EQ(row(7, 24, 39), "Front desk      ");
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(row(8 + i, 7, 74), padTo("line " + std::to_string(i), 68));

    // The second record has no text to cover the first with, so anything left over from the first
    // would show in the checks below.
    readWithKeys(1);
    EXPECT_EQ(row(7, 24, 39), blanks(16));
    EXPECT_EQ(row(7, 47, 54), "04/13/93");
    EXPECT_EQ(row(7, 66, 69), "1002");
    for (int r = 9; r <= 15; ++r) EXPECT_EQ(row(r, 7, 74), blanks(68)) << "row " << r;
    EXPECT_EQ(row(17, 4, 76), ContinueLine);
}

TEST_F(MessageReader, ShortLastRecordIsNotShown) {
    // The second record has its heading and one of the seven lines. The reader takes it as the end
    // of the messages and shows none of it.
    folder.write("MESSAGE.TXT", numberedRecords(1) + "\"Sender 002      \",\"04/12/93\",\"0915\"\r\n\"half\"\r\n");
    readWithKeys(0);
    expectRecordShown(1);
    readWithKeys(1);
    expectEndMessageShown();
}

TEST_F(MessageReader, FieldsTooLongForTheirCellsAreClippedToTheMessageArea) {
    // A damaged file: every field far longer than the entry form ever stores,
    // each beginning with a text of its own so a shift would show.
    std::string bytes = "\"Sender-ABCDEFGHI" + std::string(2000, 's') + "\",\"12/31/99" + std::string(300, 'd') +
                        "\",\"2359" + std::string(500, '9') + "\"\r\n";
    for (int i = 1; i <= 7; ++i) {
        bytes += "\"Line " + std::to_string(i) + std::string(62, '-') + "END" + std::string(2000, 'x') + "\"\r\n";
    }
    folder.write("MESSAGE.TXT", bytes);
    // Taken before R is pressed, as the screen to compare with. The areas below give top row,
    // bottom row, left column and right column.
    const ScreenCells menu = console.cells();

    readWithKeys(0);
    // The frame's rows with the fields, each cut at the end of its cells.
    EXPECT_EQ(row(7), blanks(4) + "║ Message Left By: Sender-ABCDEFGHI Date: 12/31/99" + blanks(5) + "Time: 2359" +
                          blanks(5) + "║" + blanks(5));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(row(8 + i), blanks(4) + "║ Line " + std::to_string(i) + std::string(62, '-') + "║" + blanks(5))
            << "line " << i;
        EXPECT_TRUE(rowHasColors(console, 8 + i, 7, 74, 14, 0));
    }
    // Nothing changed outside the message area and the menu line, which asks for a key.
    EXPECT_TRUE(unchangedOutside(menu, console.cells(),
                                 {{7, 7, 24, 39}, {7, 7, 47, 54}, {7, 7, 66, 69}, {9, 15, 7, 74}, {17, 17, 4, 76}}));
    EXPECT_EQ(row(17, 4, 76), ContinueLine);

    readWithKeys(1);
    expectEndMessageShown();
    readWithKeys(2);
    expectBackAtTheMenuLine();
}

TEST_F(MessageReader, TheFileIsLetGoWhileTheOwnerReads) {
    folder.write("MESSAGE.TXT", numberedRecords(3));
    int readsWhileFree = 0;
    int readsWhileHeld = 0;
    terminal.atEachKeyRead([&] {
        // As a desk storing a visitor's message would take it, without waiting.
        const FileDescriptor other(::open("MESSAGE.TXT", O_RDWR | O_CLOEXEC));
        ASSERT_TRUE(other.isOpen());
        // A flock lock belongs to the open file and not to the process, so this second open in the
        // same process does collide with a lock the reader holds. LOCK_NB turns that into a
        // failure to count instead of a wait without end.
        if (::flock(other.get(), LOCK_EX | LOCK_NB) == 0) {
            ++readsWhileFree;
        } else {
            ++readsWhileHeld;
        }
    });
    readWithKeys(3);
    expectEndMessageShown();
    EXPECT_EQ(readsWhileHeld, 0);
    // readWithKeys(3) queues four keys; the fifth read is the one that finds the script empty
    // under the end message.
    EXPECT_EQ(readsWhileFree, 5);  // R, the three messages and the end message
}

TEST_F(MessageReader, AtMostAHundredRecordsAReadingAndTheNextStartsAtTheFirst) {
    folder.write("MESSAGE.TXT", numberedRecords(150));
    readWithKeys(99);
    expectRecordShown(100);
    // The hundredth key brings the end message instead of record 101, though 50 records are left.
    readWithKeys(100);
    expectEndMessageShown();

    terminal.clearRecords();
    terminal.pushKey("R");
    // A hundred keys for the messages and one for the end message; the r after them starts the
    // second reading, which begins at record 1 and not at 101.
    for (int i = 0; i < 101; ++i) terminal.pushKey(" ");
    terminal.pushKey("r");
    runSteps(State::DrawMenuLine);
    EXPECT_EQ(trail, (std::vector<State>{State::PrivateMenuKeys, State::MessageReader, State::DrawMenuLine,
                                         State::PrivateMenuKeys, State::MessageReader}));
    EXPECT_EQ(row(7, 24, 39), "Sender 001      ");
    EXPECT_EQ(row(9, 7, 74), padTo("Message number 001", 68));
    EXPECT_EQ(terminal.beeps(), 1);  // one end message
}

}  // namespace
}  // namespace leavemsg::testing
