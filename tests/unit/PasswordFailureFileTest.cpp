// PWFAIL.TXT: the desk's count of wrong passwords, read back as it was stored,
// anything else told apart, and written so that no other user can read it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "files/FileFailure.h"
#include "files/PasswordFailureFile.h"

using namespace leavemsg;
using leavemsg::testing::FileSizeLimit;
using leavemsg::testing::ScratchFolder;

namespace {

const std::string Record = "PWFAIL.TXT";

class PasswordFailureFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(PasswordFailureFileTest, AStoredRecordReadsBackAsItWasAndNoneIsACountOfNothing) {
    EXPECT_EQ(PasswordFailureFile::read(Record), PasswordFailures{});

    for (const PasswordFailures& failures : {PasswordFailures{1, "2001-03-05 09:07:05"},
                                             PasswordFailures{PasswordFailureFile::MostCounted, "1999-12-31 23:59:59"}}) {
        PasswordFailureFile::store(Record, failures);
        EXPECT_EQ(PasswordFailureFile::read(Record), failures);
        EXPECT_EQ(folder.mode(Record), 0600u);
    }
    EXPECT_EQ(folder.read(Record), "\"999999999\",\"1999-12-31 23:59:59\"\r\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{Record});  // no temporary left beside it

    PasswordFailureFile::clear(Record);
    EXPECT_FALSE(folder.exists(Record));
    PasswordFailureFile::clear(Record);  // clearing what is not there is fine
    EXPECT_EQ(PasswordFailureFile::read(Record), PasswordFailures{});
}

TEST_F(PasswordFailureFileTest, AFileTheDeskDidNotWriteIsNoRecord) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<PasswordFailures> read;
    };
    const std::vector<Case> cases = {
        {"as the desk writes it", "\"12\",\"2001-03-05 09:07:05\"\r\n", PasswordFailures{12, "2001-03-05 09:07:05"}},
        {"unquoted, as by hand", "3,2001-03-05 09:07:05\n", PasswordFailures{3, "2001-03-05 09:07:05"}},
        {"empty", "", std::nullopt},
        {"count only", "\"3\"\r\n", std::nullopt},
        {"not a number", "\"three\",\"2001-03-05 09:07:05\"\r\n", std::nullopt},
        {"negative", "\"-3\",\"2001-03-05 09:07:05\"\r\n", std::nullopt},
        {"empty count", "\"\",\"2001-03-05 09:07:05\"\r\n", std::nullopt},
        {"ten digits", "\"1234567890\",\"2001-03-05 09:07:05\"\r\n", std::nullopt},
        {"time in another form", "\"3\",\"03/05/01 0907\"\r\n", std::nullopt},
        {"control bytes in the time", "\"3\",\"2001-03-05\x1b[2J09:07\"\r\n", std::nullopt},
        {"a third field", "\"3\",\"2001-03-05 09:07:05\",\"more\"\r\n", std::nullopt},
        {"far larger than a record", "\"3\",\"2001-03-05 09:07:05\"\r\n" + std::string(5000, ' '), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(Record, c.bytes);
        EXPECT_EQ(PasswordFailureFile::read(Record), c.read);
    }
}

TEST_F(PasswordFailureFileTest, FailuresAreReportedWithTheFileName) {
    std::filesystem::create_directory(folder.path() / Record);
    try {
        PasswordFailureFile::read(Record);
        ADD_FAILURE() << "a folder read as a record";
    } catch (const FileFailure& failure) {
        EXPECT_EQ(failure.fileName(), Record);
        EXPECT_EQ(failure.reason(), FileFailure::Reason::ReadFailed);
    }
    std::filesystem::remove(folder.path() / Record);

    PasswordFailureFile::store(Record, {2, "2001-03-05 09:07:05"});
    {
        FileSizeLimit full(10);  // the disk fills up: the old record stays as it was
        EXPECT_THROW(PasswordFailureFile::store(Record, {3, "2001-03-05 09:08:00"}), FileFailure);
    }
    EXPECT_EQ(PasswordFailureFile::read(Record), (PasswordFailures{2, "2001-03-05 09:07:05"}));
}

// Desks on one folder counting wrong passwords at the same time: the lock
// held from the read to the store loses none of them. (Each counts fewer
// than the times a lock is tried again after the file was replaced meanwhile.)
TEST_F(PasswordFailureFileTest, ProgramsCountingAtOnceLoseNoCount) {
    constexpr int Counters = 3;
    constexpr int EachCounts = 30;
    PasswordFailureFile::store(Record, {0, "2001-03-05 09:07:05"});
    std::vector<pid_t> counters;
    for (int k = 0; k < Counters; ++k) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                for (int n = 0; n < EachCounts; ++n) {
                    PasswordFailureFile::update(Record, [&](const std::optional<PasswordFailures>& earlier) {
                        if (!earlier) status = 1;  // never a record half written
                        return PasswordFailures{(earlier ? earlier->inARow : 0) + 1, "2001-03-05 09:07:05"};
                    });
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "%s\n", error.what());
                status = 2;
            }
            ::_exit(status);
        }
        counters.push_back(child);
    }
    for (const pid_t child : counters) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(PasswordFailureFile::read(Record), (PasswordFailures{Counters * EachCounts, "2001-03-05 09:07:05"}));
    EXPECT_EQ(folder.names(), std::vector<std::string>{Record});
}

TEST_F(PasswordFailureFileTest, AnUpdateCountsFromNothingAndFailsWithoutAChange) {
    const auto oneMore = [](const std::optional<PasswordFailures>& earlier) {
        return PasswordFailures{(earlier ? earlier->inARow : 100) + 1, "2001-03-05 09:07:05"};
    };
    PasswordFailureFile::update(Record, oneMore);
    EXPECT_EQ(PasswordFailureFile::read(Record), (PasswordFailures{1, "2001-03-05 09:07:05"}));
    EXPECT_EQ(folder.mode(Record), 0600u);

    // A full disk: the record stays as it was, and the first one is not left empty.
    {
        FileSizeLimit full(10);
        EXPECT_THROW(PasswordFailureFile::update(Record, oneMore), FileFailure);
    }
    EXPECT_EQ(PasswordFailureFile::read(Record), (PasswordFailures{1, "2001-03-05 09:07:05"}));
    PasswordFailureFile::clear(Record);
    {
        FileSizeLimit full(10);
        EXPECT_THROW(PasswordFailureFile::update(Record, oneMore), FileFailure);
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{});

    // A link or a folder in its place is never followed nor read as a record.
    std::filesystem::create_symlink("elsewhere", folder.path() / Record);
    bool asked = false;
    EXPECT_THROW(PasswordFailureFile::update(Record, [&](const std::optional<PasswordFailures>& earlier) {
        asked = true;
        return oneMore(earlier);
    }), FileFailure);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(folder.exists("elsewhere"));
    EXPECT_THROW(PasswordFailureFile::clear(Record), FileFailure);
}

}  // namespace
