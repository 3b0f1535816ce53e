// The one way bytes move between memory and files: reads and writes that are
// interrupted or cut short go on to the end, a full disk is told, and a whole
// file is read only up to the most its reader can use.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "FaultShim.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"
#include "support/ScratchFolder.h"

using namespace leavemsg;
using leavemsg::testing::InjectedFault;
using leavemsg::testing::ScratchFolder;
using leavemsg::testing::ShortTransfers;
using leavemsg::testing::SystemCall;

namespace {

// Bytes 0..255 over and over: a misplaced or lost piece shows.
std::string patterned(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t k = 0; k < length; ++k) bytes[k] = static_cast<char>((k * 7 + k / 256) & 0xFF);
    return bytes;
}

class FullTransferTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(FullTransferTest, InterruptedAndShortCallsGoOnToTheEnd) {
    const std::string bytes = patterned(10'000);
    {
        const FileDescriptor file(::open("data", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        ASSERT_TRUE(file.isOpen());
        const ShortTransfers slow(7);
        ASSERT_TRUE(writeFully(file.get(), bytes));
        ASSERT_TRUE(pwriteFully(file.get(), "XYZ", 100));

        std::string back(bytes.size() + 50, '\0');
        EXPECT_EQ(preadFully(file.get(), back.data(), back.size(), 0), static_cast<ssize_t>(bytes.size()));
        back.resize(bytes.size());
        std::string expected = bytes;
        expected.replace(100, 3, "XYZ");
        EXPECT_EQ(back, expected);

        ASSERT_EQ(::lseek(file.get(), 0, SEEK_SET), 0);
        std::string first(4000, '\0');
        EXPECT_EQ(readFully(file.get(), first.data(), first.size()), 4000);
        EXPECT_EQ(first, expected.substr(0, 4000));
        EXPECT_GT(slow.interruptedCalls(), 1000);  // every other call was interrupted
    }
    {
        // A whole file, and the desk's byte-by-byte reader, the same way.
        const ShortTransfers slow(5);
        const std::vector<std::uint8_t> whole = readWhole("data", 10'000);
        EXPECT_EQ(std::string(whole.begin(), whole.end()).substr(200), bytes.substr(200));
        InputFile input("data");
        std::string read;
        for (int byte = input.get(); byte != InputFile::End && read.size() < 26; byte = input.get()) {
            read += static_cast<char>(byte);
        }
        EXPECT_EQ(read, bytes.substr(0, read.size()));
    }
    {
        // A file replaced in one step, written in pieces.
        const ShortTransfers slow(3);
        replaceFile("replaced", bytes, 0600);
    }
    EXPECT_EQ(folder.read("replaced"), bytes);
}

TEST_F(FullTransferTest, AFullDiskIsToldAndNothingIsTakenForWritten) {
    const FileDescriptor file(::open("data", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.isOpen());
    {
        const ShortTransfers slow(4);
        const InjectedFault full(SystemCall::Write, ENOSPC, 3);  // a few pieces go in, then the disk is full
        errno = 0;
        EXPECT_FALSE(writeFully(file.get(), patterned(100)));
        EXPECT_EQ(errno, ENOSPC);
    }
    {
        const InjectedFault full(SystemCall::Pwrite, ENOSPC);
        EXPECT_FALSE(pwriteFully(file.get(), "abc", 0));
        EXPECT_EQ(errno, ENOSPC);
    }
    {
        const InjectedFault failing(SystemCall::Read, EIO);
        try {
            static_cast<void>(readWhole(file.get(), "data", 1000));
            ADD_FAILURE() << "read";
        } catch (const FileFailure& failure) {
            EXPECT_EQ(failure.reason(), FileFailure::Reason::ReadFailed);
            EXPECT_EQ(std::string(failure.what()), "data: an input/output error occurred");
        }
    }
    {
        // replaceFile on a full disk leaves nothing of its temporary behind.
        const InjectedFault full(SystemCall::Write, ENOSPC);
        EXPECT_THROW(replaceFile("replaced", "new", 0600), FileFailure);
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"data"});
}

TEST_F(FullTransferTest, AWholeFileIsReadOnlyUpToTheMostItsReaderUses) {
    folder.write("fits", patterned(4096));
    folder.write("over", patterned(4097));
    EXPECT_EQ(readWhole("fits", 4096).size(), 4096u);
    try {
        static_cast<void>(readWhole("over", 4096));
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(std::string(failure.what()), "over: it is larger than 4096 bytes, the most this reads");
    }
    // Only the first bytes, however long the file is.
    const FileDescriptor zeros(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(readAtMost(zeros.get(), "/dev/zero", 100'000).size(), 100'000u);
    EXPECT_THROW(readWhole(zeros.get(), "/dev/zero", 100'000), FileFailure);
    // Nothing but a regular file is opened by name, and a FIFO is not waited on.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    for (const char* name : {"pipe", "/dev/zero", "."}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(readWhole(name, 100), FileFailure);
    }
}

}  // namespace
