// PW.TXT: checking a typed password against it and storing a new one.

#include <crypt.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "FaultShim.h"
#include "FileTestSupport.h"
#include "files/FileFailure.h"
#include "files/PasswordFile.h"

using namespace leavemsg;
using leavemsg::testing::FileSizeLimit;
using leavemsg::testing::InjectedFault;
using leavemsg::testing::SystemCall;
using leavemsg::testing::runningAsRoot;
using leavemsg::testing::ScratchFolder;

namespace {

// A crypt(3) hash of `password` by the method of `prefix`, as the system's
// own tools would write it.
std::string hashOf(const char* prefix, const char* password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(prefix, 0, nullptr, 0, setting, sizeof setting) == nullptr) return "no setting";
    crypt_data data{};
    const char* hash = crypt_rn(password, setting, &data, sizeof data);
    return hash != nullptr ? hash : "no hash";
}

class PasswordFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;

    FileFailure checkFailure(const std::string& typed) {
        try {
            PasswordFile::checkPassword(typed);
        } catch (const FileFailure& failure) {
            return failure;
        }
        ADD_FAILURE() << "the check gave a result";
        return FileFailure("", FileFailure::Reason::ReadFailed, "");
    }

    FileFailure storeFailure(const std::string& password, const std::string& path = "PW.TXT") {
        try {
            PasswordFile::storePassword(password, path);
        } catch (const FileFailure& failure) {
            return failure;
        }
        ADD_FAILURE() << "the store succeeded";
        return FileFailure("", FileFailure::Reason::ReadFailed, "");
    }
};

struct CheckCase {
    const char* what;
    std::string file;
    std::string typed;
    bool matches;
};

TEST_F(PasswordFileTest, PlainPasswordsMatchExactlyTheirText) {
    const std::vector<CheckCase> cases = {
        {"quoted", "\"Tiger7\"\r\n", "Tiger7", true},
        {"unquoted", "Tiger7\r\n", "Tiger7", true},
        {"unquoted with blanks around it", "  Tiger7  \r\n", "Tiger7", true},
        {"quoted with blanks inside", "\" Tiger 7 \"\r\n", " Tiger 7 ", true},
        {"another case", "\"Tiger7\"\r\n", "tiger7", false},
        {"a blank added in front", "\"Tiger7\"\r\n", " Tiger7", false},
        {"a blank added behind", "\"Tiger7\"\r\n", "Tiger7 ", false},
        {"the last character missing", "\"Tiger7\"\r\n", "Tiger", false},
        {"unquoted, the last character missing", "Tiger7\r\n", "Tiger", false},
        {"one character more", "\"Tiger7\"\r\n", "Tiger77", false},
        {"empty quoted text and Enter alone", "\"\"\r\n", "", true},
        {"empty quoted text and a blank", "\"\"\r\n", " ", false},
        {"typed empty against a password", "\"Tiger7\"\r\n", "", false},
        {"only the first field counts", "\"Tiger7\",\"other\"\r\n\"more\"\r\n", "Tiger7", true},
        {"a later field does not count", "\"Tiger7\",\"other\"\r\n\"more\"\r\n", "other", false},
        {"a later line does not count", "\"Tiger7\"\r\n\"more\"\r\n", "more", false},
        {"no line end", "\"Tiger7\"", "Tiger7", true},
        {"a dollar that is no hash setting", "\"$money\"\r\n", "$money", true},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("PW.TXT", c.file);
        EXPECT_EQ(PasswordFile::checkPassword(c.typed), c.matches);
    }
}

TEST_F(PasswordFileTest, HashesMadeBySystemToolsAreChecked) {
    for (const char* prefix : {"$y$", "$6$"}) {
        SCOPED_TRACE(prefix);
        const std::string hash = hashOf(prefix, "Tiger7");
        ASSERT_EQ(hash.rfind(prefix, 0), 0U) << hash;
        for (const std::string& file : {"\"" + hash + "\"\r\n", hash + "\r\n"}) {
            folder.write("PW.TXT", file);
            EXPECT_TRUE(PasswordFile::checkPassword("Tiger7"));
            EXPECT_FALSE(PasswordFile::checkPassword("tiger7"));
            EXPECT_FALSE(PasswordFile::checkPassword("Tiger"));
            EXPECT_FALSE(PasswordFile::checkPassword(""));
            EXPECT_FALSE(PasswordFile::checkPassword(hash));  // the hash is not the password
        }
    }
}

TEST_F(PasswordFileTest, AFileWithoutAPasswordIsAFailure) {
    const FileFailure missing = checkFailure("Tiger7");
    EXPECT_EQ(missing.reason(), FileFailure::Reason::NotFound);
    EXPECT_STREQ(missing.what(), "PW.TXT: the file was not found");

    for (const char* empty : {"", "   ", "\x1A\"Tiger7\"\r\n"}) {
        SCOPED_TRACE(empty);
        folder.write("PW.TXT", empty);
        const FileFailure failure = checkFailure("");
        EXPECT_EQ(failure.reason(), FileFailure::Reason::PastEnd);
        EXPECT_STREQ(failure.what(), "PW.TXT: reading ran past the end of the file");
    }

    std::filesystem::remove(folder.path() / "PW.TXT");
    std::filesystem::create_directory(folder.path() / "PW.TXT");
    EXPECT_EQ(checkFailure("").reason(), FileFailure::Reason::ReadFailed);
}

TEST_F(PasswordFileTest, AStoredPasswordReplacesTheOldOne) {
    folder.write("PW.TXT", "\"Tiger7\"\r\n");
    PasswordFile::storePassword("New pass");

    EXPECT_FALSE(PasswordFile::checkPassword("Tiger7"));
    EXPECT_TRUE(PasswordFile::checkPassword("New pass"));
    EXPECT_FALSE(PasswordFile::checkPassword("New pas"));

    const std::string content = folder.read("PW.TXT");
    EXPECT_TRUE(std::regex_match(content, std::regex("\"\\$y\\$[^\",\r\n]+\"\r\n"))) << content;
    EXPECT_EQ(folder.mode("PW.TXT"), 0600U);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"PW.TXT"});  // no temporary left

    // A fresh salt each time: the same password never gives the same line.
    PasswordFile::storePassword("New pass");
    EXPECT_NE(folder.read("PW.TXT"), content);
    EXPECT_TRUE(PasswordFile::checkPassword("New pass"));
}

TEST_F(PasswordFileTest, TheEmptyPasswordCanBeStored) {
    PasswordFile::storePassword("");
    EXPECT_TRUE(PasswordFile::checkPassword(""));
    EXPECT_FALSE(PasswordFile::checkPassword(" "));
}

TEST_F(PasswordFileTest, AFailedStoreKeepsTheOldFile) {
    folder.write("PW.TXT", "\"Tiger7\"\r\n");
    FileFailure failure("", FileFailure::Reason::ReadFailed, "");
    {
        FileSizeLimit limit(8);  // the disk fills up within the hash
        failure = storeFailure("New pass");
    }
    EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure.what(), "PW.TXT: the file is too large");
    EXPECT_EQ(folder.read("PW.TXT"), "\"Tiger7\"\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"PW.TXT"});
    EXPECT_TRUE(PasswordFile::checkPassword("Tiger7"));
}

TEST_F(PasswordFileTest, AStoreThatCannotPutTheFileInPlaceLeavesNoTemporary) {
    std::filesystem::create_directories(folder.path() / "PW.TXT" / "inside");
    const FileFailure inTheWay = storeFailure("New pass");
    EXPECT_EQ(inTheWay.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"PW.TXT"});

    const FileFailure noFolder = storeFailure("New pass", "NOFOLDER/PW.TXT");
    EXPECT_EQ(noFolder.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"PW.TXT"});
}

TEST_F(PasswordFileTest, AWriteProtectedFolderKeepsTheOldFile) {
    if (runningAsRoot()) GTEST_SKIP() << "root may write a read-only folder";
    folder.write("PW.TXT", "\"Tiger7\"\r\n");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const FileFailure failure = storeFailure("New pass");
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
    EXPECT_STREQ(failure.what(), "PW.TXT: access was denied");
    EXPECT_EQ(folder.read("PW.TXT"), "\"Tiger7\"\r\n");
}

}  // namespace

namespace {

struct ModeCase {
    mode_t mode;
    bool refused;
};

// As ssh does with key files: whoever can write PW.TXT chooses the password.
TEST_F(PasswordFileTest, APasswordFileOthersCanWriteIsRefused) {
    const std::vector<ModeCase> cases = {
        {0600, false}, {0400, false}, {0640, false}, {0644, false}, {0604, false},
        {0620, true},  {0602, true},  {0622, true},  {0666, true},  {0660, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        folder.write("PW.TXT", "\"Tiger7\"\r\n");
        ASSERT_EQ(::chmod("PW.TXT", c.mode), 0);
        if (!c.refused) {
            EXPECT_TRUE(PasswordFile::checkPassword("Tiger7"));
            continue;
        }
        const FileFailure failure = checkFailure("Tiger7");
        EXPECT_EQ(failure.reason(), FileFailure::Reason::ReadFailed);
        EXPECT_STREQ(failure.what(), "PW.TXT: others can change this file (chmod 600 PW.TXT)");
    }
}

TEST_F(PasswordFileTest, APasswordFileOfAnotherUserIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "only root can give a file to another user";
    constexpr uid_t Nobody = 65534;
    folder.write("PW.TXT", "\"Tiger7\"\r\n");
    ASSERT_EQ(::chmod("PW.TXT", 0600), 0);
    ASSERT_EQ(::chown("PW.TXT", Nobody, Nobody), 0);
    // Root, too, trusts only a file of its own.
    const FileFailure failure = checkFailure("Tiger7");
    EXPECT_EQ(failure.reason(), FileFailure::Reason::ReadFailed);
    EXPECT_STREQ(failure.what(), "PW.TXT: it belongs to another user");
}

struct FlushCase {
    const char* what;
    int fsyncsBefore;  // fsync calls that go through before the failing one
    FileFailure::Reason reason;
    const char* words;
    const char* passwordInForce;
};

TEST_F(PasswordFileTest, AFailedFolderFlushAfterTheRenameSaysTheNewPasswordIsInPlace) {
    const std::vector<FlushCase> cases = {
        {"the new file's flush fails", 0, FileFailure::Reason::WriteFailed,
         "PW.TXT: an input/output error occurred", "Tiger7"},
        {"the folder's flush fails", 1, FileFailure::Reason::NotFlushed,
         "PW.TXT: the new password is in place but the folder could not be flushed: an input/output error occurred",
         "New pass"},
    };
    for (const FlushCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("PW.TXT", "\"Tiger7\"\r\n");
        ::chmod("PW.TXT", 0600);
        FileFailure failure("", FileFailure::Reason::ReadFailed, "");
        {
            InjectedFault flushFails(SystemCall::Fsync, EIO, c.fsyncsBefore);
            failure = storeFailure("New pass");
        }
        EXPECT_EQ(failure.reason(), c.reason);
        EXPECT_STREQ(failure.what(), c.words);
        EXPECT_TRUE(PasswordFile::checkPassword(c.passwordInForce));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"PW.TXT"});
    }
}

TEST_F(PasswordFileTest, APasswordWithANulIsNotStoredCutShort) {
    folder.write("PW.TXT", "\"Tiger7\"\r\n");
    const FileFailure failure = storeFailure(std::string("New\0pass", 8));
    EXPECT_EQ(failure.reason(), FileFailure::Reason::WriteFailed);
    EXPECT_STREQ(failure.what(), "PW.TXT: the password holds a NUL character");
    EXPECT_EQ(folder.read("PW.TXT"), "\"Tiger7\"\r\n");
}

}  // namespace
