// The watch's state file: read back as written, a line added a message, and
// the first version's files still read.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "admin/shared/WatchState.h"
#include "files/FileFailure.h"
#include "support/CaseNames.h"
#include "support/ScratchFolder.h"

using leavemsg::admin::FileGeneration;
using leavemsg::admin::loadWatchState;
using leavemsg::admin::WatchStateFile;
using leavemsg::testing::ScratchFolder;
using Digests = std::vector<leavemsg::admin::RecordFollower::Digest>;

namespace {

// Writes the watch's state file through WatchStateFile, reads it back with loadWatchState, and
// feeds the loader hand-written files, whole and damaged. The file is a header line followed by
// one line of 16 hexadecimal digits for each digest. rewrite sets the header and a first run of
// digests, and append adds a further range of the same list, so the tests rewrite before they
// append. The last test checks generationOf, which tells one file from another under the same
// name.
const FileGeneration SomeFile{2049, 1234567, 1703462400, 123456789};

struct stat statusOf(const char* path) {
    struct stat status {};
    EXPECT_EQ(::stat(path, &status), 0);
    return status;
}

TEST(WatchStateTest, WhatIsWrittenIsReadBack) {
    ScratchFolder folder;
    WatchStateFile file("state");
    // The last argument is how many digests to write: 2 of the 3, so 0x42 must not come back. The
    // second digest has its top bit set and needs all 64 bits.
    file.rewrite(SomeFile, {0x1, 0xfedcba9876543210, 0x42}, 2);
    const auto state = loadWatchState("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, SomeFile);
    EXPECT_EQ(state->known, (Digests{0x1, 0xfedcba9876543210}));
    EXPECT_EQ(statusOf("state").st_mode & 0777, 0600u);
    // A missing file gives an empty result, while an empty file is refused with an exception
    // further down.
    EXPECT_FALSE(loadWatchState("no such state"));
}

TEST(WatchStateTest, EachMessageAddsOneLineToTheSameFile) {
    ScratchFolder folder;
    WatchStateFile file("state");
    const Digests digests{0xa, 0xb, 0xc, 0xd};
    file.rewrite(SomeFile, digests, 1);
    const struct stat before = statusOf("state");
    // The range is half-open: 1 to 2 adds 0xb, then 2 to 4 adds 0xc and 0xd.
    file.append(digests, 1, 2);
    file.append(digests, 2, 4);
    const struct stat after = statusOf("state");
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Each line is 16 digits and a line end, 17 bytes, so three digests add 51. The unchanged
    // inode shows that the file was added to, not replaced.
    EXPECT_EQ(after.st_size, before.st_size + 3 * 17);
    EXPECT_EQ(loadWatchState("state")->known, digests);
    // Written whole again: shorter, and the lines go on after it.
    file.rewrite(FileGeneration{}, digests, 0);
    file.append(digests, 0, 1);
    const auto state = loadWatchState("state");
    EXPECT_EQ(state->file, FileGeneration{});
    EXPECT_EQ(state->known, Digests{0xa});
}

TEST(WatchStateTest, ALongListIsWrittenWholeOrNotAtAll) {
    ScratchFolder folder;
    Digests digests;
    // The product wraps modulo 2^64; as the multiplier is odd, the digests all differ.
    for (std::uint64_t k = 0; k < 10000; ++k) digests.push_back(k * 0x9e3779b97f4a7c15ull);
    WatchStateFile file("state");
    file.rewrite(SomeFile, digests, digests.size());
    EXPECT_EQ(loadWatchState("state")->known, digests);
    // A disk that fills up in the middle leaves the state as it was.
    {
        // 10000 lines of 17 bytes come to 170000, well past the 65536 allowed, so the write fails
        // partway.
        const leavemsg::testing::FileSizeLimit limit(64 * 1024);
        EXPECT_THROW(file.rewrite(FileGeneration{}, digests, digests.size()), leavemsg::FileFailure);
    }
    const auto state = loadWatchState("state");
    // The failed rewrite carried a different generation, so finding SomeFile shows the old header
    // survived along with the digests.
    EXPECT_EQ(state->file, SomeFile);
    EXPECT_EQ(state->known, digests);
}

TEST(WatchStateTest, TheFirstVersionsFilesAreReadAndNameNoFile) {
    ScratchFolder folder;
    folder.write("state", "leavemsg-admin watch state 1\n00000000000000ab\nfedcba9876543210\n");
    const auto state = loadWatchState("state");
    ASSERT_TRUE(state);
    // The version 1 header has no generation, so the optional stays empty.
    EXPECT_FALSE(state->file);
    EXPECT_EQ(state->known, (Digests{0xab, 0xfedcba9876543210}));
}

TEST(WatchStateTest, ALastLineCutShortIsLeftOut) {
    ScratchFolder folder;
    // The last line has 10 digits and no line end, so it is dropped. A short line that does end is
    // refused as damage.
    folder.write("state", "leavemsg-admin watch state 2 1 2 3 4\n00000000000000ab\n0000000000");
    const auto state = loadWatchState("state");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->file, (FileGeneration{1, 2, 3, 4}));
    EXPECT_EQ(state->known, Digests{0xab});
}

struct DamagedCase {
    std::string name;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamagedCase.
void PrintTo(const DamagedCase& damaged, std::ostream* out) { *out << damaged.name; }

const DamagedCase DamagedCases[] = {
    {"empty", ""},
    {"something else", "something else\n"},
    {"a later version", "leavemsg-admin watch state 3 1 2 3 4\n"},
    {"no file named", "leavemsg-admin watch state 2\n"},
    {"a file half named", "leavemsg-admin watch state 2 1 2\n"},
    {"a digest too short", "leavemsg-admin watch state 2 1 2 3 4\n00ab\n00000000000000ab\n"},
    {"a digest not in hexadecimal", "leavemsg-admin watch state 2 1 2 3 4\n00000000000000xy\n"},
    {"a blank line", "leavemsg-admin watch state 1\n\n"},
};

class WatchStateDamagedTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(WatchStateDamagedTest, IsRefused) {
    ScratchFolder folder;
    folder.write("state", GetParam().text);
    EXPECT_THROW(loadWatchState("state"), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(States, WatchStateDamagedTest, ::testing::ValuesIn(DamagedCases),
                         leavemsg::testing::CaseName{});

TEST(WatchStateTest, AFileIsToldFromAnotherPutInItsPlace) {
    ScratchFolder folder;
    folder.write("MESSAGE.TXT", "one");
    const auto generationOfPath = [](const char* path) {
        const leavemsg::FileDescriptor file(::open(path, O_RDONLY | O_CLOEXEC));
        return leavemsg::admin::generationOf(file.get(), path);
    };
    const FileGeneration first = generationOfPath("MESSAGE.TXT");
    // The content grows but the file stays the same one, so its generation must not change.
    folder.write("MESSAGE.TXT", "one more");
    EXPECT_EQ(generationOfPath("MESSAGE.TXT"), first);
    folder.write("other", "one");
    // other exists beside MESSAGE.TXT before the rename, so the two have different inodes. It
    // holds the first content, "one", so equal bytes must not pass for the same file.
    ASSERT_EQ(::rename("other", "MESSAGE.TXT"), 0);
    EXPECT_NE(generationOfPath("MESSAGE.TXT"), first);
}

}  // namespace
