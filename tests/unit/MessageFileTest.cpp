// MESSAGE.TXT: the bytes of a record, appending, reading back and deleting.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FaultShim.h"
#include "FileTestSupport.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "support/RecordBytes.h"

namespace leavemsg {
// Records show as their ten texts when a check fails.
void PrintTo(const MessageRecord& record, std::ostream* out) {
    *out << '[' << record.sender << '|' << record.dateText << '|' << record.timeText;
    for (const std::string& line : record.lines) *out << '|' << line;
    *out << ']';
}
}  // namespace leavemsg

using namespace leavemsg;
using leavemsg::testing::FileSizeLimit;
using leavemsg::testing::InjectedFault;
using leavemsg::testing::SystemCall;
using leavemsg::testing::runningAsRoot;
using leavemsg::testing::ScratchFolder;

namespace {

// A stored message line is 67 characters wide: the 14 of "Parcel arrived" and these 53 blanks.
const std::string Blanks53(53, ' ');

// Front desk's parcel message, the texts padded as the entry form pads them.
MessageRecord parcelMessage() { return leavemsg::testing::deskRecord("Front desk", "04/12/93", "0915", {"Parcel arrived"}); }

// The number goes into the sender, so a record lost, doubled or out of order shows up in a
// comparison. The seven lines carry commas and outer blanks, which must survive the quoting. With
// every line filled a record takes 38 + 7 x 71 = 535 bytes.
MessageRecord numberedMessage(int number) {
    std::vector<std::string> lines;
    for (int line = 0; line < MessageLineCount; ++line) lines.push_back("  line " + std::to_string(line + 1) + ", with a comma  ");
    return leavemsg::testing::deskRecord("Visitor " + std::to_string(number), "01/02/03", "1234", lines);
}

std::string bytesOf(std::initializer_list<int> codes) {
    std::string bytes;
    for (int code : codes) bytes += static_cast<char>(code);
    return bytes;
}

class MessageFileTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each works in its own folder. MessageFile and
    // recordsOf() use bare file names, which must resolve inside it.
    ScratchFolder folder;

    // Reads until readRecord() gives no record. A clean end, a code 26 and a record cut short look
    // the same here: the list just stops.
    std::vector<MessageRecord> recordsOf(const std::string& name = "MESSAGE.TXT") {
        InputFile file(name);
        std::vector<MessageRecord> records;
        while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(*record);
        return records;
    }

    // The failure that appending `record` throws.
    FileFailure appendFailure(const MessageRecord& record) {
        try {
            MessageFile::appendRecord(record);
        } catch (const FileFailure& failure) {
            return failure;
        }
        // ADD_FAILURE marks the test failed and goes on; FAIL would return without a value, which
        // does not compile in a function that returns one. The failure below is only there to have
        // something to return.
        ADD_FAILURE() << "the append succeeded";
        return FileFailure("", FileFailure::Reason::WriteFailed, "");
    }
};

TEST_F(MessageFileTest, TheParcelMessageIs133BytesOfEightLines) {
    const std::string line1 = bytesOf({0x22, 0x46, 0x72, 0x6F, 0x6E, 0x74, 0x20, 0x64, 0x65, 0x73, 0x6B, 0x20, 0x20,
                                       0x20, 0x20, 0x20, 0x20, 0x22, 0x2C, 0x22, 0x30, 0x34, 0x2F, 0x31, 0x32, 0x2F,
                                       0x39, 0x33, 0x22, 0x2C, 0x22, 0x30, 0x39, 0x31, 0x35, 0x22, 0x0D, 0x0A});
    const std::string line2 = "\"Parcel arrived" + Blanks53 + "\"\r\n";
    std::string expected = line1 + line2;
    for (int line = 3; line <= 8; ++line) expected += "\"\"\r\n";
    // These check the expected text itself before it is used: 38 + 71 + 6 x 4 = 133 bytes. The 38
    // are 18 for the quoted sender, 10 for the date, 6 for the time, two commas and CR LF.
    ASSERT_EQ(line1.size(), 38U);
    ASSERT_EQ(line2.size(), 71U);
    ASSERT_EQ(expected.size(), 133U);

    EXPECT_EQ(MessageFile::recordBytes(parcelMessage()), expected);

    MessageFile::appendRecord(parcelMessage());
    EXPECT_EQ(folder.read("MESSAGE.TXT"), expected);
    EXPECT_EQ(folder.mode("MESSAGE.TXT"), 0600U);
    EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{parcelMessage()});
}

// The first line has three empty quoted texts, 10 bytes, and seven lines of 4 follow: 38 bytes in
// all. Quotes are written even around nothing.
TEST_F(MessageFileTest, AnEmptyMessageHasSevenLinesOfFourBytes) {
    std::string expected = "\"\",\"\",\"\"\r\n";
    for (int line = 1; line <= MessageLineCount; ++line) expected += "\"\"\r\n";
    EXPECT_EQ(MessageFile::recordBytes(MessageRecord{}), expected);
}

// Forty records of 535 bytes make 21,400, each appended by its own call; a record's end must be
// found wherever in the data it falls.
TEST_F(MessageFileTest, RecordsReadBackAsWrittenAcrossManyBufferFulls) {
    std::vector<MessageRecord> written;
    for (int number = 1; number <= 40; ++number) {
        written.push_back(numberedMessage(number));
        MessageFile::appendRecord(written.back());
    }
    written.push_back(MessageRecord{});  // every text empty
    MessageFile::appendRecord(written.back());
    EXPECT_EQ(recordsOf(), written);
}

TEST_F(MessageFileTest, AFileEndingInsideARecordYieldsTheRecordsBeforeIt) {
    const std::string two = MessageFile::recordBytes(numberedMessage(1)) + MessageFile::recordBytes(numberedMessage(2));
    const std::string third = MessageFile::recordBytes(numberedMessage(3));
    // The last line's field is cut off entirely: a quoted text cut short would
    // still end at the end of the data and complete the record.
    const std::size_t lastLine = 71;
    // Of the third record's 535 bytes, 1 leaves a lone opening quote, 40 the header line and the
    // first character of the next text, half (267) ends inside the fourth line text, and 464 ends
    // right after the sixth. In each case at least one field is missing, so no record may come
    // out.
    for (std::size_t cut : {std::size_t{1}, std::size_t{40}, third.size() / 2, third.size() - lastLine}) {
        SCOPED_TRACE(cut);
        folder.write("MESSAGE.TXT", two + third.substr(0, cut));
        EXPECT_EQ(recordsOf(), (std::vector<MessageRecord>{numberedMessage(1), numberedMessage(2)}));
    }

    // Cut inside its last quoted text, the record is complete with that text shortened.
    folder.write("MESSAGE.TXT", third.substr(0, third.size() - 4));
    // The 4 bytes cut off are LF, CR, the closing quote and one padding blank, so the seventh text
    // is one character shorter and everything else stays.
    MessageRecord shortened = numberedMessage(3);
    shortened.lines[6].pop_back();
    EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{shortened});
}

TEST_F(MessageFileTest, ReadingStopsAtCode26) {
    // The second record is whole and well formed, so only the code 26 before it can keep it from
    // being read.
    folder.write("MESSAGE.TXT", MessageFile::recordBytes(numberedMessage(1)) + "\x1A" +
                                    MessageFile::recordBytes(numberedMessage(2)));
    EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{numberedMessage(1)});
}

// A code 26 counts as near the end when it lies within the last 128 bytes. The tails are measured
// from the mark itself: the mark and 127 bytes make 128, and one more byte puts it outside.
struct MarkCase {
    const char* what;
    std::string tail;        // what follows the first record
    bool markWrittenOver;    // whether the new record goes in place of the mark
};

TEST_F(MessageFileTest, AppendingWritesOverACode26NearTheEnd) {
    const std::string first = MessageFile::recordBytes(numberedMessage(1));
    const std::string second = MessageFile::recordBytes(numberedMessage(2));
    const std::vector<MarkCase> cases = {
        {"the last byte", "\x1A", true},
        {"followed by stray bytes", "\x1A stray, bytes\r\n", true},
        {"the first of two", "\x1A\x1A", true},
        {"exactly 128 bytes from the end", "\x1A" + std::string(127, 'x'), true},
        {"129 bytes from the end", "\x1A" + std::string(128, 'x'), false},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("MESSAGE.TXT", first + c.tail);
        MessageFile::appendRecord(numberedMessage(2));
        // Either way the message file ends up the same; the flag decides whether the old tail is
        // simply gone or must be found in MESSAGE.TXT.torn.
        if (c.markWrittenOver) {
            // Nothing of the old tail survives to be read after the new record.
            EXPECT_EQ(folder.read("MESSAGE.TXT"), first + second);
            EXPECT_EQ(recordsOf(), (std::vector<MessageRecord>{numberedMessage(1), numberedMessage(2)}));
        } else {
            // Readers stop at the old mark: a record after it would never be
            // seen. What follows the mark goes aside, and the record in its place.
            EXPECT_EQ(folder.read("MESSAGE.TXT"), first + second);
            // The whole tail moves, its code 26 included: 129 bytes.
            EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), c.tail);
            EXPECT_EQ(recordsOf(), (std::vector<MessageRecord>{numberedMessage(1), numberedMessage(2)}));
        }
    }
}

TEST_F(MessageFileTest, AFailedWriteLeavesNoPartOfTheRecord) {
    const std::string first = MessageFile::recordBytes(numberedMessage(1));
    // The new record starts at byte 535 with or without the mark. After the failure the file must
    // end there in both cases, so the mark is not put back.
    for (const std::string& tail : {std::string(), std::string("\x1A")}) {
        SCOPED_TRACE(tail.size());
        folder.write("MESSAGE.TXT", first + tail);
        FileFailure failure("", FileFailure::Reason::WriteFailed, "");
        {
            // The disk fills up 50 bytes into the new record.
            FileSizeLimit limit(first.size() + 50);
            failure = appendFailure(numberedMessage(2));
        }
        EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
        EXPECT_STREQ(failure.what(), "MESSAGE.TXT: the file is too large");
        EXPECT_EQ(folder.read("MESSAGE.TXT"), first);
        EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{numberedMessage(1)});
    }
}

TEST_F(MessageFileTest, AFullDiskIsReportedInWords) {
    // A link to /dev/full is no longer followed (see SpecialFilesTest), so
    // the full disk comes from the fault shim.
    const std::string first = MessageFile::recordBytes(numberedMessage(1));
    folder.write("MESSAGE.TXT", first);
    // Starts with a different reason than the one expected, so the check below can only pass on
    // the failure that was really caught.
    FileFailure failure("", FileFailure::Reason::ReadFailed, "");
    {
        // The fault hits pwrite(), so this test holds as long as the append writes through that
        // call; through another one the append would succeed and appendFailure() would say so.
        InjectedFault diskFull(SystemCall::Pwrite, ENOSPC);
        failure = appendFailure(parcelMessage());
    }
    EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure.what(), "MESSAGE.TXT: the disk is full");
    EXPECT_EQ(folder.read("MESSAGE.TXT"), first);
}

TEST_F(MessageFileTest, ADirectoryInTheWayIsReportedInWords) {
    std::filesystem::create_directory(folder.path() / "MESSAGE.TXT");
    const FileFailure failure = appendFailure(parcelMessage());
    EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure.what(), "MESSAGE.TXT: it is a directory, not a file");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "MESSAGE.TXT"));
}

TEST_F(MessageFileTest, AReadOnlyFileIsLeftAsItWas) {
    if (runningAsRoot()) GTEST_SKIP() << "root may write a read-only file";
    const std::string first = MessageFile::recordBytes(numberedMessage(1));
    folder.write("MESSAGE.TXT", first);
    // Replaces all permission bits with owner read, so the file can still be read back for the
    // last check but not opened for writing.
    std::filesystem::permissions(folder.path() / "MESSAGE.TXT", std::filesystem::perms::owner_read);
    const FileFailure failure = appendFailure(parcelMessage());
    EXPECT_STREQ(failure.what(), "MESSAGE.TXT: access was denied");
    EXPECT_EQ(folder.read("MESSAGE.TXT"), first);
}

TEST_F(MessageFileTest, DeletingRemovesTheCopiesAKilledReplacementLeftAndNothingElse) {
    MessageFile::appendRecord(parcelMessage());
    const std::string copy = folder.read("MESSAGE.TXT");
    // A temporary's name is MESSAGE.TXT, a dot and exactly six letters or digits. The names kept
    // below each miss that in one point: three characters, seven, a hyphen among the six, another
    // file's name.
    for (const char* name : {"MESSAGE.TXT.Ab12cd", "MESSAGE.TXT.000000"}) folder.write(name, copy);
    // Not a temporary's name: kept.
    for (const char* name : {"MESSAGE.TXT.old", "MESSAGE.TXT.Ab12cde", "MESSAGE.TXT.Ab-2cd", "PW.TXT.Ab12cd"}) {
        folder.write(name, copy);
    }
    MessageFile::deleteAllMessages();
    EXPECT_FALSE(folder.exists("MESSAGE.TXT.Ab12cd"));
    EXPECT_FALSE(folder.exists("MESSAGE.TXT.000000"));
    for (const char* name : {"MESSAGE.TXT.old", "MESSAGE.TXT.Ab12cde", "MESSAGE.TXT.Ab-2cd", "PW.TXT.Ab12cd"}) {
        EXPECT_TRUE(folder.exists(name)) << name;
    }
}

TEST_F(MessageFileTest, DeletingRemovesTheFileAndFailsWhenThereIsNone) {
    MessageFile::appendRecord(parcelMessage());
    folder.write("MESSAGE.TXT.torn", "\"Front desk   \",\"03/0");  // the piece of a torn message
    MessageFile::deleteAllMessages();
    EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
    EXPECT_FALSE(folder.exists("MESSAGE.TXT.torn"));

    // The first call has removed the file, so this one finds none. FAIL leaves the test at once if
    // nothing is thrown.
    try {
        MessageFile::deleteAllMessages();
        FAIL() << "a missing file was deleted";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.reason(), FileFailure::Reason::NotFound);
        EXPECT_STREQ(failure.what(), "MESSAGE.TXT: the file was not found");
    }

    std::filesystem::create_directory(folder.path() / "MESSAGE.TXT");
    try {
        MessageFile::deleteAllMessages();
        FAIL() << "a directory was deleted as the message file";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.reason(), FileFailure::Reason::DeleteFailed);
    }
    EXPECT_TRUE(folder.exists("MESSAGE.TXT"));
}

}  // namespace

namespace {

struct CreationFlushCase {
    const char* what;
    bool fileThere;
    const char* words;  // when the first fsync fails
};

// A file just created is only there after a crash once its folder is flushed:
// that flush comes first, before the record goes in.
TEST_F(MessageFileTest, AnAppendThatCreatesTheFileFlushesTheFolderFirst) {
    // Only the first case creates the file, so only there is the first fsync the folder's. With
    // the file already there the first fsync is the file's own, and the message names no folder.
    const std::vector<CreationFlushCase> cases = {
        {"created", false,
         "MESSAGE.TXT: the file was created but its folder could not be flushed: an input/output error occurred"},
        {"already there", true, "MESSAGE.TXT: an input/output error occurred"},
    };
    const std::string first = MessageFile::recordBytes(numberedMessage(1));
    for (const CreationFlushCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.path() / "MESSAGE.TXT");
        if (c.fileThere) folder.write("MESSAGE.TXT", first);
        FileFailure failure("", FileFailure::Reason::ReadFailed, "");
        {
            InjectedFault flushFails(SystemCall::Fsync, EIO);
            failure = appendFailure(parcelMessage());
        }
        EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
        EXPECT_STREQ(failure.what(), c.words);
        // A new file must hold nothing, as the record had not gone in yet; an existing one must be
        // back at its old bytes, without the new record.
        EXPECT_EQ(folder.read("MESSAGE.TXT"), c.fileThere ? first : "");
    }
}

}  // namespace
