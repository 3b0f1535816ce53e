// Something other than a regular file in the place of MESSAGE.TXT, PW.TXT or
// USR.SCR: a FIFO must not make the program hang, a link must not be followed
// (a dangling one must not create its target), and each is refused in words
// as a file that cannot be opened.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "console/ScreenImage.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "files/PasswordFile.h"
#include "support/CaseNames.h"
#include "support/Failures.h"

using namespace leavemsg;
using leavemsg::testing::fileFailureOf;
using leavemsg::testing::ScratchFolder;

namespace {

enum class Kind { Fifo, DanglingLink, LinkToAFile, LinkToADevice, Socket, Folder };

struct SpecialCase {
    std::string name;
    Kind kind;
    std::string words;  // the reason given after the file's name
};

const std::vector<SpecialCase> SpecialCases = {
    {"a FIFO", Kind::Fifo, "it is not a regular file"},
    {"a dangling link", Kind::DanglingLink, "it is a symbolic link, which is not followed"},
    {"a link to a file", Kind::LinkToAFile, "it is a symbolic link, which is not followed"},
    {"a link to dev full", Kind::LinkToADevice, "it is a symbolic link, which is not followed"},
    {"a socket", Kind::Socket, "it is not a regular file"},
    {"a folder", Kind::Folder, "it is a directory, not a file"},
};

constexpr const char* LinkTarget = "TARGET.TXT";
constexpr const char* TargetBytes = "\"Tiger7\"\r\n";

// A file operation that hangs would stop the whole test binary: an alarm
// ends the process instead, which fails the test.
class HangGuard {
public:
    HangGuard() { ::alarm(20); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

class SpecialFilesTest : public ::testing::TestWithParam<SpecialCase> {
protected:
    ScratchFolder folder;
    HangGuard guard;
    FileDescriptor socket_;

    // Puts the case's kind of file in the place of `name`.
    void makeInPlaceOf(const std::string& name) {
        const std::filesystem::path path = folder.path() / name;
        switch (GetParam().kind) {
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::DanglingLink: std::filesystem::create_symlink(LinkTarget, path); break;
            case Kind::LinkToAFile:
                folder.write(LinkTarget, TargetBytes);
                ::chmod(LinkTarget, 0600);
                std::filesystem::create_symlink(LinkTarget, path);
                break;
            case Kind::LinkToADevice: std::filesystem::create_symlink("/dev/full", path); break;
            case Kind::Socket: {
                socket_ = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM, 0));
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
                ASSERT_EQ(::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
                break;
            }
            case Kind::Folder: std::filesystem::create_directory(path); break;
        }
    }

    // What a link's target holds afterwards: untouched, or still not there.
    void expectTargetUntouched() {
        if (GetParam().kind == Kind::DanglingLink) {
            EXPECT_FALSE(folder.exists(LinkTarget));
        }
        if (GetParam().kind == Kind::LinkToAFile) {
            EXPECT_EQ(folder.read(LinkTarget), TargetBytes);
        }
    }

    std::string expectedWords(const std::string& name) const { return name + ": " + GetParam().words; }
};

TEST_P(SpecialFilesTest, AnAppendRefusesItAndCreatesNothing) {
    makeInPlaceOf("MESSAGE.TXT");
    const auto failure = fileFailureOf([] { MessageFile::appendRecord(MessageRecord{}); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
    EXPECT_EQ(failure->what(), expectedWords("MESSAGE.TXT"));
    expectTargetUntouched();
    EXPECT_FALSE(folder.exists("MESSAGE.TXT.torn"));
}

TEST_P(SpecialFilesTest, TheReaderRefusesIt) {
    makeInPlaceOf("MESSAGE.TXT");
    const auto failure = fileFailureOf([] { InputFile file(MessageFile::openForReading()); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::ReadFailed);
    EXPECT_EQ(failure->what(), expectedWords("MESSAGE.TXT"));
}

TEST_P(SpecialFilesTest, DeletingAllMessagesRefusesItAndLeavesItThere) {
    makeInPlaceOf("MESSAGE.TXT");
    const auto failure = fileFailureOf([] { MessageFile::deleteAllMessages(); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::DeleteFailed);
    EXPECT_EQ(failure->what(), expectedWords("MESSAGE.TXT"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "MESSAGE.TXT") ||
                std::filesystem::exists(folder.path() / "MESSAGE.TXT"));
    expectTargetUntouched();
}

TEST_P(SpecialFilesTest, ThePasswordCheckRefusesIt) {
    makeInPlaceOf("PW.TXT");
    const auto failure = fileFailureOf([] { return PasswordFile::checkPassword("Tiger7"); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason(), FileFailure::Reason::ReadFailed);
    EXPECT_EQ(failure->what(), expectedWords("PW.TXT"));
}

TEST_P(SpecialFilesTest, TheSplashImageIsMissing) {
    makeInPlaceOf("USR.SCR");
    ScreenCells cells{};
    const ImageLoadResult result = loadScreenImageFile(cells, "USR.SCR");
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.reason, expectedWords("USR.SCR"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFilesTest, ::testing::ValuesIn(SpecialCases), leavemsg::testing::CaseName{});

}  // namespace
