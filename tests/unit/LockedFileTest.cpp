// MESSAGE.TXT under its lock: appenders that never overwrite each other,
// readers that share, a bounded wait, and a file replaced or removed while a
// program waits for its lock.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileTestSupport.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/LockedFile.h"
#include "files/MessageFile.h"
#include "support/Failures.h"

using namespace leavemsg;
using namespace std::chrono_literals;
using leavemsg::testing::fileFailureOf;
using leavemsg::testing::ScratchFolder;

namespace {

MessageRecord recordOf(const std::string& sender, int number) {
    MessageRecord record;
    record.sender = sender + " " + std::to_string(number);
    record.sender.resize(16, ' ');
    record.dateText = "12/24/26";
    record.timeText = "0930";
    for (int line = 0; line < MessageLineCount; ++line) {
        record.lines[line] = record.sender + " line " + std::to_string(line + 1);
        record.lines[line].resize(67, '.');
    }
    return record;
}

std::vector<MessageRecord> recordsOf(const std::string& name = "MESSAGE.TXT") {
    InputFile file(name);
    std::vector<MessageRecord> records;
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(*record);
    return records;
}

std::uint64_t inodeOf(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0) return 0;
    return status.st_ino;
}

// Whether some program waits for a lock on the file with this inode: the
// kernel lists each waiter in /proc/locks as "->" before the lock it waits for.
bool someoneWaitsForLockOn(std::uint64_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string ownInode = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(ownInode) != std::string::npos) return true;
    }
    return false;
}

// Polls, with a bound, until a waiter shows; false if none did.
bool awaitWaiterOn(std::uint64_t inode) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (someoneWaitsForLockOn(inode)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

class LockedFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(LockedFileTest, AppendersInTwoProgramsNeverOverwriteEachOther) {
    constexpr int RecordsEach = 100;
    std::vector<pid_t> children;
    for (const char* sender : {"Alpha", "Bravo"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int number = 1; number <= RecordsEach; ++number) MessageFile::appendRecord(recordOf(sender, number));
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Every record whole, each program's in its own order, none lost.
    const std::vector<MessageRecord> records = recordsOf();
    ASSERT_EQ(records.size(), 2U * RecordsEach);
    int nextAlpha = 1;
    int nextBravo = 1;
    for (const MessageRecord& record : records) {
        if (record == recordOf("Alpha", nextAlpha)) {
            ++nextAlpha;
        } else {
            ASSERT_EQ(record, recordOf("Bravo", nextBravo));
            ++nextBravo;
        }
    }
    EXPECT_FALSE(folder.exists("MESSAGE.TXT.torn"));
}

TEST_F(LockedFileTest, ReadersShareTheLockAndAChangeWaitsForThem) {
    MessageFile::appendRecord(recordOf("Alpha", 1));
    InputFile first(MessageFile::openForReading());
    InputFile second(MessageFile::openForReading("MESSAGE.TXT", 50ms));  // no wait: readers share
    EXPECT_EQ(MessageFile::readRecord(second), recordOf("Alpha", 1));

    const auto busy = fileFailureOf([] { MessageFile::appendRecord(recordOf("Bravo", 1), "MESSAGE.TXT", 50ms); });
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->reason(), FileFailure::Reason::Busy);
    EXPECT_STREQ(busy->what(), "MESSAGE.TXT: another program holds the file (waited 50 ms)");
    EXPECT_EQ(recordsOf().size(), 1U);
}

TEST_F(LockedFileTest, ABoundedWaitGivesUpWhileAChangeHoldsTheLock) {
    MessageFile::appendRecord(recordOf("Alpha", 1));
    const LockedFile holder("MESSAGE.TXT", LockedFile::Purpose::Replace);
    struct Attempt {
        const char* what;
        std::function<void()> action;
        const char* words;
    };
    const std::vector<Attempt> attempts = {
        {"read", [] { InputFile file(MessageFile::openForReading("MESSAGE.TXT", 20ms)); },
         "MESSAGE.TXT: another program holds the file (waited 20 ms)"},
        {"append", [] { MessageFile::appendRecord(recordOf("Bravo", 1), "MESSAGE.TXT", 20ms); },
         "MESSAGE.TXT: another program holds the file (waited 20 ms)"},
        {"delete", [] { MessageFile::deleteAllMessages("MESSAGE.TXT", 1000ms); },
         "MESSAGE.TXT: another program holds the file (waited 1 second)"},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.what);
        const auto failure = fileFailureOf(attempt.action);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), FileFailure::Reason::Busy);
        EXPECT_STREQ(failure->what(), attempt.words);
    }
    EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{recordOf("Alpha", 1)});
}

struct ChangeWhileWaitingCase {
    const char* what;
    bool replaced;  // replaced by a file of one other record; removed otherwise
};

TEST_F(LockedFileTest, AnAppendThatWaitedGoesToTheFileThatTheNameStandsForNow) {
    for (const ChangeWhileWaitingCase& c : {ChangeWhileWaitingCase{"replaced", true}, {"removed", false}}) {
        SCOPED_TRACE(c.what);
        MessageFile::appendRecord(recordOf("Old", 1));
        const std::uint64_t oldInode = inodeOf("MESSAGE.TXT");
        InputFile oldFile("MESSAGE.TXT");  // to see afterwards what the old file holds
        std::optional<LockedFile> holder;
        holder.emplace("MESSAGE.TXT", LockedFile::Purpose::Replace);

        std::thread appender([] { MessageFile::appendRecord(recordOf("Waiting", 1)); });
        ASSERT_TRUE(awaitWaiterOn(oldInode)) << "the appender never waited for the lock";
        if (c.replaced) {
            holder->replaceContents(MessageFile::recordBytes(recordOf("New", 1)));
        } else {
            holder->remove();
        }
        holder.reset();
        appender.join();

        std::vector<MessageRecord> expected;
        if (c.replaced) expected.push_back(recordOf("New", 1));
        expected.push_back(recordOf("Waiting", 1));
        EXPECT_EQ(recordsOf(), expected);
        // The old file must not have received the record.
        EXPECT_EQ(MessageFile::readRecord(oldFile), recordOf("Old", 1));
        EXPECT_EQ(MessageFile::readRecord(oldFile), std::nullopt);
        MessageFile::deleteAllMessages();
    }
}

TEST_F(LockedFileTest, AReaderThatWaitedReadsTheNewFileOrFindsNone) {
    for (const ChangeWhileWaitingCase& c : {ChangeWhileWaitingCase{"replaced", true}, {"removed", false}}) {
        SCOPED_TRACE(c.what);
        MessageFile::appendRecord(recordOf("Old", 1));
        const std::uint64_t oldInode = inodeOf("MESSAGE.TXT");
        std::optional<LockedFile> holder;
        holder.emplace("MESSAGE.TXT", LockedFile::Purpose::Replace);

        std::vector<MessageRecord> read;
        std::optional<FileFailure> failure;
        std::thread reader([&] {
            failure = fileFailureOf([&] {
                InputFile file(MessageFile::openForReading());
                while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) read.push_back(*record);
            });
        });
        ASSERT_TRUE(awaitWaiterOn(oldInode)) << "the reader never waited for the lock";
        if (c.replaced) {
            holder->replaceContents(MessageFile::recordBytes(recordOf("New", 1)) +
                                    MessageFile::recordBytes(recordOf("New", 2)));
        } else {
            holder->remove();
        }
        holder.reset();
        reader.join();

        if (c.replaced) {
            EXPECT_FALSE(failure);
            EXPECT_EQ(read, (std::vector<MessageRecord>{recordOf("New", 1), recordOf("New", 2)}));
            MessageFile::deleteAllMessages();
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->reason(), FileFailure::Reason::NotFound);
        }
    }
}

TEST_F(LockedFileTest, AReplacementKeepsTheModeAndLeavesNoTemporary) {
    folder.write("MESSAGE.TXT", MessageFile::recordBytes(recordOf("Old", 1)));
    ::chmod("MESSAGE.TXT", 0640);
    {
        LockedFile file("MESSAGE.TXT", LockedFile::Purpose::Replace);
        file.replaceContents(MessageFile::recordBytes(recordOf("New", 1)));
        // Still locked: the new file is held alone until this closes.
        const auto busy = fileFailureOf([] { InputFile reader(MessageFile::openForReading("MESSAGE.TXT", 20ms)); });
        ASSERT_TRUE(busy);
        EXPECT_EQ(busy->reason(), FileFailure::Reason::Busy);
    }
    EXPECT_EQ(recordsOf(), std::vector<MessageRecord>{recordOf("New", 1)});
    EXPECT_EQ(folder.mode("MESSAGE.TXT"), 0640U);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"MESSAGE.TXT"});
}

TEST_F(LockedFileTest, OnlyAnAppendCreatesTheFile) {
    for (const LockedFile::Purpose purpose : {LockedFile::Purpose::Read, LockedFile::Purpose::Replace}) {
        const auto failure = fileFailureOf([purpose] { LockedFile file("MESSAGE.TXT", purpose); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), FileFailure::Reason::NotFound);
        EXPECT_FALSE(folder.exists("MESSAGE.TXT"));
    }
    {
        const LockedFile created("MESSAGE.TXT", LockedFile::Purpose::Append);
        EXPECT_TRUE(created.created());
    }
    EXPECT_EQ(folder.mode("MESSAGE.TXT"), 0600U);
    const LockedFile opened("MESSAGE.TXT", LockedFile::Purpose::Append);
    EXPECT_FALSE(opened.created());
}

}  // namespace
