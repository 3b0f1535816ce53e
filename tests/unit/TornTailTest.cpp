// A message torn off at the end of MESSAGE.TXT (a crash in the middle of an
// append, a full disk) is kept aside in MESSAGE.TXT.torn and cut off before
// the next record goes in, so that it cannot swallow the new record's fields.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FaultShim.h"
#include "FileTestSupport.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "support/CaseNames.h"
#include "support/Failures.h"
#include "support/RecordBytes.h"

using namespace leavemsg;
using leavemsg::testing::fileFailureOf;
using leavemsg::testing::FileSizeLimit;
using leavemsg::testing::InjectedFault;
using leavemsg::testing::ScratchFolder;
using leavemsg::testing::SystemCall;

namespace {

MessageRecord numbered(int number) {
    std::vector<std::string> lines;
    for (int line = 0; line < MessageLineCount; ++line) {
        lines.push_back("line " + std::to_string(line + 1) + ", of message " + std::to_string(number));
    }
    return leavemsg::testing::deskRecord("Visitor " + std::to_string(number), "06/30/26", "1745", lines);
}

std::string bytesOf(int number) { return MessageFile::recordBytes(numbered(number)); }

// The bytes of record `number` up to `length` from its start, or up to
// `-length` from its end when negative.
std::string partOf(int number, long length) {
    const std::string whole = bytesOf(number);
    const std::size_t kept = length >= 0 ? static_cast<std::size_t>(length) : whole.size() - static_cast<std::size_t>(-length);
    return whole.substr(0, kept);
}

std::vector<MessageRecord> recordsOf(const std::string& name = "MESSAGE.TXT") {
    InputFile file(name);
    std::vector<MessageRecord> records;
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(*record);
    return records;
}

struct TornCase {
    std::string name;
    std::string file;     // MESSAGE.TXT before the append of record 9
    std::string kept;     // what stays of it in front of the new record
    std::string closing;  // written to close a last record whose last field had no end
    std::string torn;     // what is cut off and kept aside; empty when nothing is torn
    std::vector<std::string> sendersAfter;  // the senders read after the append
};

std::string visitor(int number) { return numbered(number).sender; }

std::vector<TornCase> tornCases() {
    const std::string two = bytesOf(1) + bytesOf(2);
    const std::string bareEnd = "\"a\",\"b\",\"c\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n\"6\"\r\nword";
    const std::vector<std::string> oneTwoNine = {visitor(1), visitor(2), visitor(9)};
    const std::vector<std::string> oneToThreeNine = {visitor(1), visitor(2), visitor(3), visitor(9)};
    return {
        // Cut short: no reader shows it, so it goes aside.
        {"an opening quote alone", two + partOf(3, 1), two, "", partOf(3, 1), oneTwoNine},
        {"inside the sender", two + partOf(3, 10), two, "", partOf(3, 10), oneTwoNine},
        {"after the first line", two + partOf(3, 38), two, "", partOf(3, 38), oneTwoNine},
        {"between the CR and LF of the first line", two + partOf(3, 37), two, "", partOf(3, 37), oneTwoNine},
        {"no whole record at all", partOf(3, 200), "", "", partOf(3, 200), {visitor(9)}},
        {"torn, then a code 26 and stray bytes", two + partOf(3, 50) + "\x1A stray", two, "", partOf(3, 50),
         oneTwoNine},
        // All ten fields begun: readers show it as a message, so it is closed, not cut off.
        {"inside the last line's text", two + partOf(3, -10), two + partOf(3, -10), "\"\r\n", "", oneToThreeNine},
        {"only the last closing quote missing", two + partOf(3, -3), two + partOf(3, -3), "\"\r\n", "",
         oneToThreeNine},
        {"an unquoted last field running to the end", bytesOf(1) + bareEnd, bytesOf(1) + bareEnd, "\r\n", "",
         {visitor(1), "a", visitor(9)}},
        {"an unquoted last field ending in an LF", bytesOf(1) + bareEnd + "\n", bytesOf(1) + bareEnd + "\n",
         "\r\r\n", "", {visitor(1), "a", visitor(9)}},
        {"the last field's quote cut by a code 26 near the end", two + partOf(3, -3) + "\x1A" + "xy",
         two + partOf(3, -3), "\"\r\n", "", oneToThreeNine},
        // Whole: the record's last field is closed, only its line end is short.
        {"only the line end missing", two + partOf(3, -2), two + partOf(3, -2), "", "", oneToThreeNine},
        {"only the LF missing", two + partOf(3, -1), two + partOf(3, -1), "", "", oneToThreeNine},
        {"blanks after the closing quote", two + partOf(3, -2) + "  ", two + partOf(3, -2) + "  ", "", "",
         oneToThreeNine},
        {"blanks after the last record", two + "   ", two + "   ", "", "", oneTwoNine},
        {"nothing after the last record", two, two, "", "", oneTwoNine},
        // The data ends at a code 26 too far back to be written over: what
        // follows it goes aside, so that the new record is not hidden behind it.
        {"whole records after a code 26 further back", bytesOf(1) + "\x1A" + two, bytesOf(1), "", "\x1A" + two,
         {visitor(1), visitor(9)}},
        {"a torn message after a code 26 further back", bytesOf(1) + "\x1A" + bytesOf(2) + partOf(3, 50), bytesOf(1),
         "", "\x1A" + bytesOf(2) + partOf(3, 50), {visitor(1), visitor(9)}},
        {"a torn message before a code 26 further back", bytesOf(1) + partOf(2, 50) + "\x1A" + bytesOf(3),
         bytesOf(1), "", partOf(2, 50) + "\x1A" + bytesOf(3), {visitor(1), visitor(9)}},
    };
}

std::vector<std::string> sendersOf(const std::vector<MessageRecord>& records) {
    std::vector<std::string> senders;
    for (const MessageRecord& record : records) senders.push_back(record.sender);
    return senders;
}

class TornTailTest : public ::testing::TestWithParam<TornCase> {
protected:
    ScratchFolder folder;
};

TEST_P(TornTailTest, WhatNoReaderShowsIsKeptAsideAndCutOffTheRestIsClosed) {
    const TornCase& c = GetParam();
    folder.write("MESSAGE.TXT", c.file);
    std::vector<MessageRecord> shownBefore = recordsOf();
    const MessageFile::AppendRepair repair = MessageFile::appendRecord(numbered(9));

    // The messages shown before are all still there, with the same numbers.
    shownBefore.push_back(numbered(9));
    EXPECT_EQ(recordsOf(), shownBefore);
    EXPECT_EQ(sendersOf(recordsOf()), c.sendersAfter);
    EXPECT_EQ(folder.read("MESSAGE.TXT"), c.kept + c.closing + bytesOf(9));
    EXPECT_EQ(repair.closedLastRecord, !c.closing.empty());
    if (c.torn.empty()) {
        EXPECT_FALSE(folder.exists("MESSAGE.TXT.torn"));
        EXPECT_FALSE(repair.keptBytes());
    } else {
        EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), c.torn);
        EXPECT_EQ(folder.mode("MESSAGE.TXT.torn"), 0600U);
        EXPECT_EQ(repair.keptFrom, c.kept.size());
        EXPECT_EQ(repair.keptLength, c.torn.size());
    }
    // After the append the file ends on a whole, closed record.
    InputFile file("MESSAGE.TXT");
    const MessageFile::RecordScan scan = MessageFile::scanRecords(file);
    EXPECT_FALSE(scan.torn());
    EXPECT_TRUE(scan.closing.empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, TornTailTest, ::testing::ValuesIn(tornCases()), leavemsg::testing::CaseName{});

class TornTailFailureTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    const std::string two = bytesOf(1) + bytesOf(2);
    const std::string torn = partOf(3, 100);
};

TEST_F(TornTailFailureTest, TornEndsAreAddedToTheSideFile) {
    folder.write("MESSAGE.TXT", two + torn);
    MessageFile::appendRecord(numbered(4));
    folder.write("MESSAGE.TXT", folder.read("MESSAGE.TXT") + partOf(5, 20));
    MessageFile::appendRecord(numbered(6));
    EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), torn + partOf(5, 20));
    EXPECT_EQ(recordsOf(), (std::vector<MessageRecord>{numbered(1), numbered(2), numbered(4), numbered(6)}));
}

TEST_F(TornTailFailureTest, AFailedCutBackIsReportedAsSuchAndLosesNothing) {
    folder.write("MESSAGE.TXT", two + torn);
    std::optional<FileFailure> failure;
    {
        InjectedFault cutFails(SystemCall::Ftruncate, EIO);
        failure = fileFailureOf([] { MessageFile::appendRecord(numbered(4)); });
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure->what(), "MESSAGE.TXT: a torn message could not be cut back: an input/output error occurred");
    EXPECT_EQ(folder.read("MESSAGE.TXT"), two + torn);
    EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), torn);

    // The next append tries again, and finds the bytes kept already: once is enough.
    MessageFile::appendRecord(numbered(4));
    EXPECT_EQ(folder.read("MESSAGE.TXT"), two + bytesOf(4));
    EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), torn);
}

TEST_F(TornTailFailureTest, ATornEndThatCannotBeKeptAsideIsNotCutOff) {
    struct SideCase {
        const char* what;
        void (*make)();
        const char* words;
    };
    const std::vector<SideCase> cases = {
        {"a folder in the side file's place", [] { std::filesystem::create_directory("MESSAGE.TXT.torn"); },
         "MESSAGE.TXT: a torn message could not be kept in MESSAGE.TXT.torn: it is a directory, not a file"},
        {"a link in the side file's place", [] { std::filesystem::create_symlink("elsewhere", "MESSAGE.TXT.torn"); },
         "MESSAGE.TXT: a torn message could not be kept in MESSAGE.TXT.torn: it is a symbolic link, which is not followed"},
        {"a FIFO in the side file's place", [] { ::mkfifo("MESSAGE.TXT.torn", 0600); },
         "MESSAGE.TXT: a torn message could not be kept in MESSAGE.TXT.torn: it is not a regular file"},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("MESSAGE.TXT", two + torn);
        c.make();
        const auto failure = fileFailureOf([] { MessageFile::appendRecord(numbered(4)); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
        EXPECT_STREQ(failure->what(), c.words);
        EXPECT_EQ(folder.read("MESSAGE.TXT"), two + torn);
        EXPECT_FALSE(folder.exists("elsewhere"));
        std::filesystem::remove("MESSAGE.TXT.torn");
    }
}

TEST_F(TornTailFailureTest, AShortWriteWhoseCutFailsSaysSoAndIsRepairedNextTime) {
    folder.write("MESSAGE.TXT", two);
    std::optional<FileFailure> failure;
    {
        FileSizeLimit limit(two.size() + 50);  // the disk fills up 50 bytes into the record
        InjectedFault cutFails(SystemCall::Ftruncate, EIO);
        failure = fileFailureOf([] { MessageFile::appendRecord(numbered(3)); });
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure->what(),
                 "MESSAGE.TXT: the file is too large, and the part of the message written could not be cut back: "
                 "an input/output error occurred");
    EXPECT_EQ(folder.read("MESSAGE.TXT"), two + partOf(3, 50));

    MessageFile::appendRecord(numbered(4));
    EXPECT_EQ(folder.read("MESSAGE.TXT"), two + bytesOf(4));
    EXPECT_EQ(folder.read("MESSAGE.TXT.torn"), partOf(3, 50));
}

}  // namespace
