// What a command run as root opens by name: the folder it works in and the
// input files it is given, never reached through a link or through a folder
// that another user can change, and a folder swapped for a link meanwhile is
// never the one opened.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/FileFailure.h"
#include "files/TrustedPath.h"
#include "support/CaseNames.h"
#include "support/ScratchFolder.h"

using namespace leavemsg;
using leavemsg::testing::ScratchFolder;

namespace {

namespace fs = std::filesystem;

// Builds real folder trees with chosen owners and modes, then asks openWorkFolder,
// openTrustedInput and requireTrustedFolderOf to accept or refuse a path in them. Each table row
// pairs a function that lays out the tree with a path and either a refusal text or null for
// success. The parameterized tests lay out first and open second, since relative paths are
// resolved from the scratch folder. Success is judged by device and inode or by the bytes read,
// refusal by a piece of the exception's text. One further test races a child process that keeps
// renaming the folder being opened.
constexpr uid_t Stranger = 54321;  // a user that is neither root nor the caller

// A folder made with this mode and owner (chmod after mkdir, so no umask applies).
void makeFolder(const fs::path& path, mode_t mode, uid_t owner = 0) {
    fs::create_directory(path);
    // The group becomes root's too, so mode 0770 opens the folder to group 0. A failed ASSERT
    // leaves just this helper: the test is marked failed, but the layout calling it carries on.
    ASSERT_EQ(::chown(path.c_str(), owner, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// An inode number is unique only within its device, so both are needed to tell whether two handles
// or paths mean the same folder.
struct Identity {
    dev_t device;
    ino_t inode;
    friend bool operator==(const Identity&, const Identity&) = default;
};
// Asks the open descriptor, not a name, so the answer stays right even if the path has been
// renamed since. EXPECT is used because ASSERT cannot return from a function with a result.
Identity identityOf(int descriptor) {
    struct stat status {};
    EXPECT_EQ(::fstat(descriptor, &status), 0);
    return {status.st_dev, status.st_ino};
}
// lstat does not follow a link in the last place, so a link would give its own identity and not
// its target's.
Identity identityOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return {status.st_dev, status.st_ino};
}

class TrustedPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Changing owners needs root. A skip in SetUp keeps the test body from running, so no
        // layout is tried without that right.
        if (::geteuid() != 0) GTEST_SKIP() << "judging folders of other users needs root";
        // The scratch folder is root's and 0700, under /tmp, root's sticky folder.
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    }
    // GoogleTest makes a new fixture for each test, so each row lays out its tree in a scratch
    // folder of its own.
    ScratchFolder folder;
};

// The layouts are plain function pointers, so their lambdas capture nothing and reach the tree
// through top alone.
struct FolderCase {
    const char* name;
    void (*layOut)(const fs::path& top);  // makes top/desk, or something in its place
    const char* path;                      // from the scratch folder
    const char* refusal;                   // nullptr: opened, and it is top/desk
};

const FolderCase FolderCases[] = {
    {"a folder of its owner's", [](const fs::path& top) { makeFolder(top / "desk", 0700, Stranger); }, "desk", nullptr},
    {"a folder found again through dot dot",
     [](const fs::path& top) {
         // Both folders must exist: other is entered before the dot dot leads back out of it to
         // desk.
         makeFolder(top / "desk", 0700, Stranger);
         makeFolder(top / "other", 0755);
     },
     "other/../desk", nullptr},
    {"a root folder, sticky and open to all, above it",
     [](const fs::path& top) {
         // In a sticky folder an entry can be renamed or removed by its owner, the folder's owner
         // or root. With root owning tmp, other users cannot replace desk although they may write
         // there.
         makeFolder(top / "tmp", 01777);
         makeFolder(top / "tmp" / "desk", 0700, Stranger);
     },
     "tmp/desk", nullptr},
    {"a symbolic link in its place",
     [](const fs::path& top) {
         // The target is root's with mode 0700, so the link itself is the one thing left to object
         // to.
         makeFolder(top / "elsewhere", 0700);
         fs::create_directory_symlink(top / "elsewhere", top / "desk");
     },
     "desk", "it is a symbolic link"},
    {"a symbolic link above it",
     [](const fs::path& top) {
         // The desk behind the link has the owner and mode that the first row accepts. What is
         // refused is the way to it.
         makeFolder(top / "real", 0755);
         makeFolder(top / "real" / "desk", 0700, Stranger);
         fs::create_directory_symlink(top / "real", top / "home");
     },
     "home/desk", "home, a part of its path, is a symbolic link"},
    {"a folder its group may write", [](const fs::path& top) { makeFolder(top / "desk", 0770, Stranger); }, "desk",
     "it can be written by others than its owner (mode 770)"},
    {"a folder anyone may write", [](const fs::path& top) { makeFolder(top / "desk", 0777, Stranger); }, "desk",
     "it can be written by others than its owner (mode 777)"},
    {"a sticky folder anyone may write", [](const fs::path& top) { makeFolder(top / "desk", 01777); }, "desk",
     "it can be written by others than its owner (mode 1777)"},
    {"a folder anyone may write above it",
     [](const fs::path& top) {
         // desk itself is closed to others, but without the sticky bit anyone who can write in
         // shared could rename it and put something else there.
         makeFolder(top / "shared", 0777);
         makeFolder(top / "shared" / "desk", 0700, Stranger);
     },
     "shared/desk", "the folder shared above it can be written by others"},
    {"a sticky folder of another user's above it",
     [](const fs::path& top) {
         // Differs from the accepted sticky row in the owner: the sticky bit does not hold back
         // the folder's own owner, who can still rename what lies in it.
         makeFolder(top / "shared", 01777, Stranger);
         makeFolder(top / "shared" / "desk", 0700, Stranger);
     },
     "shared/desk", "the folder shared above it can be written by others"},
    {"nothing there", [](const fs::path&) {}, "desk", "No such file or directory"},
};

// The fixture base brings the scratch folder and the root check, the interface brings GetParam.
class WorkFolderTest : public TrustedPathTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(WorkFolderTest, IsOpenedOnlyWhenNoOtherUserCanPointItElsewhere) {
    const FolderCase& c = GetParam();
    c.layOut(folder.path());
    if (c.refusal == nullptr) {
        const FileDescriptor opened = openWorkFolder(c.path);
        // canonical resolves dot dot, so for other/../desk the expected identity is that of
        // top/desk.
        EXPECT_EQ(identityOf(opened.get()), identityOf(fs::canonical(folder.path() / c.path)));
        // From the root down, as an absolute path, the same.
        const FileDescriptor fromTheTop = openWorkFolder((folder.path() / c.path).string());
        EXPECT_EQ(identityOf(fromTheTop.get()), identityOf(opened.get()));
        return;
    }
    try {
        // Returning at all is the failure here. An exception of another type than PathRefused is
        // not caught below, and GoogleTest reports it as a failure.
        static_cast<void>(openWorkFolder(c.path));
        ADD_FAILURE() << "opened";
    } catch (const PathRefused& refused) {
        EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << refused.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WorkFolderTest, ::testing::ValuesIn(FolderCases), leavemsg::testing::CaseName{});

// Another process swaps the desk folder for a link to a folder elsewhere and
// back, as fast as it can, while root opens it again and again: each open
// either is refused or gives the real folder, never the link's target.
TEST_F(TrustedPathTest, AFolderSwappedForALinkMeanwhileIsNeverTheOneOpened) {
    const fs::path top = folder.path();
    makeFolder(top / "desk", 0700, Stranger);
    makeFolder(top / "target", 0700);
    fs::create_directory_symlink(top / "target", top / "link");
    // Taken before the fork. The swapper renames desk, link and kept but not target, so this
    // identity holds for the whole race.
    const Identity target = identityOf(top / "target");

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    // The child stays in this loop until it is killed, so it does not run on into the parent's
    // checks. One round moves desk to kept, link to desk, desk back to link and kept back to desk.
    // In between, desk is first missing, then a link, then missing again, and an open at those
    // moments has to be refused.
    if (swapper == 0) {
        // rename(2) puts each in the desk's place in one step.
        for (;;) {
            ::rename((top / "desk").c_str(), (top / "kept").c_str());
            ::rename((top / "link").c_str(), (top / "desk").c_str());
            ::rename((top / "desk").c_str(), (top / "link").c_str());
            ::rename((top / "kept").c_str(), (top / "desk").c_str());
        }
    }
    int opened = 0;
    int refused = 0;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        try {
            // Each successful open is checked through its descriptor, because by now the name may
            // already stand for something else.
            const FileDescriptor desk = openWorkFolder((top / "desk").string());
            EXPECT_NE(identityOf(desk.get()), target) << "the link was followed";
            ++opened;
        } catch (const PathRefused&) {
            ++refused;
        }
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    // How the attempts divide depends on scheduling, so the sum is what can be fixed.
    EXPECT_EQ(opened + refused, 2000);
}

// trusted lists the user ids whose folders and files are accepted for this row; the same layout
// can pass or fail depending on it.
struct InputCase {
    const char* name;
    void (*layOut)(const fs::path& top);
    const char* path;
    std::vector<uid_t> trusted;
    const char* refusal;  // nullptr: opened, and it holds "art"
};

// Writes three bytes without a line end, the count the read in the test expects. The mode comes
// from the umask; just the owner is set explicitly.
void writeFile(const fs::path& path, uid_t owner = 0) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("art", file);
    std::fclose(file);
    ASSERT_EQ(::chown(path.c_str(), owner, 0), 0);
}

// Accepted rows come first. Most refused rows spoil one thing, so the expected text shows which
// check answered. The device row lays nothing out, as its path is absolute.
const InputCase InputCases[] = {
    {"a file in a folder of root's", [](const fs::path& top) { writeFile(top / "art.txt"); }, "art.txt", {0},
     nullptr},
    {"a file in a folder of the caller's",
     [](const fs::path& top) {
         // Accepted because Stranger is in the trusted list. Further down, a similar folder with
         // {0} alone is refused.
         makeFolder(top / "home", 0700, Stranger);
         writeFile(top / "home" / "art.txt", Stranger);
     },
     "home/art.txt", {0, Stranger}, nullptr},
    {"a file of root's in a sticky folder of root's",
     [](const fs::path& top) {
         makeFolder(top / "tmp", 01777);
         writeFile(top / "tmp" / "art.txt");
     },
     "tmp/art.txt", {0}, nullptr},
    {"a file in a folder of another user's",
     [](const fs::path& top) {
         makeFolder(top / "desk", 0700, Stranger);
         writeFile(top / "desk" / "art.txt", Stranger);
     },
     "desk/art.txt", {0}, "the folder desk can be changed by another user"},
    {"a file below a folder of another user's",
     [](const fs::path& top) {
         // sub and the file are root's, yet desk's owner could rename sub and put another folder
         // in its place, so one untrusted folder on the way is enough.
         makeFolder(top / "desk", 0755, Stranger);
         makeFolder(top / "desk" / "sub", 0755);
         writeFile(top / "desk" / "sub" / "art.txt");
     },
     "desk/sub/art.txt", {0}, "the folder desk can be changed by another user"},
    {"another user's file in a sticky folder",
     [](const fs::path& top) {
         // Anyone may create a file in a sticky folder, so here the file's own owner decides:
         // root's art.txt is accepted above, Stranger's is not.
         makeFolder(top / "tmp", 01777);
         writeFile(top / "tmp" / "art.txt", Stranger);
     },
     "tmp/art.txt", {0}, "it belongs to another user, in a folder anyone can write"},
    {"a folder its group may write",
     [](const fs::path& top) {
         makeFolder(top / "shared", 0775);
         writeFile(top / "shared" / "art.txt");
     },
     "shared/art.txt", {0}, "the folder shared can be changed by another user"},
    {"a symbolic link to a secret",
     [](const fs::path& top) {
         writeFile(top / "secret");
         fs::create_symlink(top / "secret", top / "art.txt");
     },
     "art.txt", {0}, "it is a symbolic link"},
    {"a symbolic link on the way",
     [](const fs::path& top) {
         makeFolder(top / "real", 0755);
         writeFile(top / "real" / "art.txt");
         fs::create_directory_symlink(top / "real", top / "pictures");
     },
     "pictures/art.txt", {0}, "pictures, a part of its path, is a symbolic link"},
    {"a FIFO", [](const fs::path& top) { ASSERT_EQ(::mkfifo((top / "art.txt").c_str(), 0600), 0); }, "art.txt", {0},
     "it is not a regular file"},
    {"a folder", [](const fs::path& top) { makeFolder(top / "art.txt", 0755); }, "art.txt", {0},
     "it is a directory"},
    {"a device", [](const fs::path&) {}, "/dev/zero", {0}, "it is not a regular file"},
};

class TrustedInputTest : public TrustedPathTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(TrustedInputTest, IsOpenedOnlyWhenNoOtherUserChoseWhichFileItIs) {
    const InputCase& c = GetParam();
    c.layOut(folder.path());
    if (c.refusal == nullptr) {
        const FileDescriptor file = openTrustedInput(c.path, c.trusted);
        // Eight zeroed bytes leave a terminator after the three read, and a longer file would show
        // as a larger count.
        char bytes[8] = {};
        EXPECT_EQ(::read(file.get(), bytes, sizeof bytes), 3);
        EXPECT_EQ(std::string(bytes), "art");
        return;
    }
    try {
        static_cast<void>(openTrustedInput(c.path, c.trusted));
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& refused) {  // PathRefused or FileFailure
        EXPECT_NE(std::string(refused.what()).find(c.refusal), std::string::npos) << refused.what();
        // rfind with position 0 can match only at the start, so the message has to begin with the
        // path as it was given.
        EXPECT_EQ(std::string(refused.what()).rfind(c.path, 0), 0u) << "named by its path: " << refused.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TrustedInputTest, ::testing::ValuesIn(InputCases), leavemsg::testing::CaseName{});

TEST_F(TrustedPathTest, AFileWrittenByNameMayLieInAnyFolderReachedThroughTrustedOnes) {
    const fs::path top = folder.path();
    makeFolder(top / "desk", 0700, Stranger);
    makeFolder(top / "desk" / "sub", 0700, Stranger);
    EXPECT_NO_THROW(requireTrustedFolderOf("state", {0}));          // the current folder's own
    // Stranger owns desk, but the folder that directly holds the file is exempt. No state file is
    // created, so the path is judged without one.
    EXPECT_NO_THROW(requireTrustedFolderOf("desk/state", {0}));     // the folder holding it may be anyone's
    EXPECT_THROW(requireTrustedFolderOf("desk/sub/state", {0}), PathRefused);  // desk could swap sub
    fs::create_directory_symlink(top / "desk", top / "link");
    // desk passed above under its own name; reached through a link it is refused.
    EXPECT_THROW(requireTrustedFolderOf("link/state", {0}), PathRefused);
}

}  // namespace
