// STATUS.TXT: the owner's status as the owner's tool writes it, read back as
// it was, and everything else refused with its reason; the watch that tells
// the running desk it changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "files/FileChangeWatch.h"
#include "files/FileFailure.h"
#include "files/StatusFile.h"
#include "support/CaseNames.h"
#include "support/Failures.h"

using namespace leavemsg;
using leavemsg::testing::CaseName;
using leavemsg::testing::ScratchFolder;

namespace {

const std::string Status = "STATUS.TXT";
const PresetStatus Ann{"Ann Smith", "Room 4, second floor", "tomorrow 9am", "+44 20 7946 0958", "2026-12-24 15:04:05"};

class StatusFileTest : public ::testing::Test {
protected:
    ScratchFolder folder;

    // Written as the owner's tool leaves it: the desk's user's, mode 0600.
    void writeStatus(const std::string& bytes, mode_t mode = 0600) {
        folder.write(Status, bytes);
        ::chmod((folder.path() / Status).c_str(), mode);
    }
};

TEST_F(StatusFileTest, AStoredStatusReadsBackAsItWasAndNoFileIsNoStatus) {
    EXPECT_EQ(StatusFile::read(Status), std::nullopt);
    StatusFile::store(Status, Ann);
    EXPECT_EQ(folder.read(Status),
              "\"Ann Smith\",\"Room 4, second floor\",\"tomorrow 9am\",\"+44 20 7946 0958\",\"2026-12-24 15:04:05\"\r\n");
    EXPECT_EQ(folder.mode(Status), 0600u);
    EXPECT_EQ(StatusFile::read(Status), Ann);
    EXPECT_EQ(folder.names(), std::vector<std::string>{Status});  // no temporary left beside it

    const PresetStatus empty{"", "", "", "", "2001-03-05 09:07:05"};
    StatusFile::store(Status, empty);
    EXPECT_EQ(StatusFile::read(Status), empty);

    StatusFile::clear(Status);
    EXPECT_FALSE(folder.exists(Status));
    StatusFile::clear(Status);  // clearing what is not there is fine
}

TEST_F(StatusFileTest, EachTextMayFillItsPlaceOnThePanelAndNoMore) {
    const std::vector<std::size_t> longest = {36, 59, 53, 24};
    for (std::size_t i = 0; i < StatusFile::TextFields.size(); ++i) {
        const StatusFile::TextField& field = StatusFile::TextFields[i];
        SCOPED_TRACE(field.label);
        EXPECT_EQ(field.longest, longest[i]);
        PresetStatus status = Ann;
        status.*field.member = std::string(field.longest, '~');
        StatusFile::store(Status, status);
        EXPECT_EQ(StatusFile::read(Status), status);

        status.*field.member += "x";
        const auto failure = leavemsg::testing::fileFailureOf([&] { StatusFile::store(Status, status); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
        EXPECT_NE(std::string(failure->what()).find("longer than " + std::to_string(field.longest)), std::string::npos)
            << failure->what();
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::optional<PresetStatus> status;  // nullopt: refused
    std::string reason = {};             // a part of the refusal's text
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class StatusFileReading : public StatusFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(StatusFileReading, TakesAStatusAndRefusesAnythingElseWithItsReason) {
    const ReadCase& c = GetParam();
    writeStatus(c.bytes);
    if (c.status) {
        EXPECT_EQ(StatusFile::read(Status), c.status);
        return;
    }
    const auto failure = leavemsg::testing::fileFailureOf([] { StatusFile::read(Status); });
    ASSERT_TRUE(failure.has_value()) << "read as a status";
    EXPECT_EQ(failure->reason(), FileFailure::Reason::ReadFailed);
    EXPECT_EQ(failure->fileName(), Status);
    EXPECT_NE(std::string(failure->what()).find(c.reason), std::string::npos) << failure->what();
}

const std::string Time = "\"2026-12-24 15:04:05\"";
const PresetStatus Short{"Ann", "Lab", "3pm", "ext 7", "2026-12-24 15:04:05"};

INSTANTIATE_TEST_SUITE_P(
    Files, StatusFileReading,
    ::testing::Values(
        ReadCase{"as the tool writes it", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", Short},
        ReadCase{"unquoted and on lines of their own, as by hand", "Ann\r\nLab,3pm\r\next 7,2026-12-24 15:04:05\n",
                 Short},
        ReadCase{"without a line end", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time, Short},
        ReadCase{"empty", "", std::nullopt, "it has 0 fields, not 5"},
        ReadCase{"four fields", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"\r\n", std::nullopt, "it has 4 fields, not 5"},
        ReadCase{"six fields", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + ",\"more\"\r\n", std::nullopt,
                 "more than 5 fields"},
        ReadCase{"no time", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\",\"0907\"\r\n", std::nullopt, "no time"},
        ReadCase{"a name too long for the panel",
                 "\"" + std::string(37, 'A') + "\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", std::nullopt,
                 "the Name text: it is longer than 36 characters"},
        ReadCase{"a reach too long for the panel",
                 "\"Ann\",\"Lab\",\"3pm\",\"" + std::string(25, '5') + "\"," + Time + "\r\n", std::nullopt,
                 "the Can be reached at text: it is longer than 24"},
        ReadCase{"an escape sequence in the location", "\"Ann\",\"\x1b[2J\",\"3pm\",\"ext 7\"," + Time + "\r\n",
                 std::nullopt, "the Location text: it holds a character that is not printable ASCII"},
        ReadCase{"a tab", "\"Ann\",\"Lab\",\"3\tpm\",\"ext 7\"," + Time + "\r\n", std::nullopt, "not printable ASCII"},
        ReadCase{"UTF-8", "\"Ren\xc3\xa9\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", std::nullopt,
                 "not printable ASCII"},
        ReadCase{"code 127", "\"Ann\x7f\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", std::nullopt,
                 "not printable ASCII"},
        ReadCase{"larger than any status", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + std::string(2000, ' ') + "\r\n",
                 std::nullopt, "larger than 1024 bytes"}),
    CaseName{});

TEST_F(StatusFileTest, AFileOthersCanWriteIsRefusedAsPwTxtIs) {
    for (const mode_t mode : {0620, 0602, 0666}) {
        SCOPED_TRACE(mode);
        writeStatus("\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", mode);
        const auto failure = leavemsg::testing::fileFailureOf([] { StatusFile::read(Status); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->detail(), "others can change this file (chmod 600 STATUS.TXT)");
    }
    writeStatus("\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n", 0644);  // readable by others is fine
    EXPECT_EQ(StatusFile::read(Status), Short);
    // Another user's file, as the tool run as root sees the desk user's.
    const auto failure = leavemsg::testing::fileFailureOf([] { StatusFile::read(Status, ::geteuid() + 1); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->detail(), "it belongs to another user");
}

TEST_F(StatusFileTest, AFolderOrALinkInItsPlaceIsRefused) {
    std::filesystem::create_directory(folder.path() / Status);
    EXPECT_TRUE(leavemsg::testing::fileFailureOf([] { StatusFile::read(Status); }).has_value());
    std::filesystem::remove(folder.path() / Status);
    folder.write("elsewhere", "\"Ann\",\"Lab\",\"3pm\",\"ext 7\"," + Time + "\r\n");
    std::filesystem::create_symlink("elsewhere", folder.path() / Status);
    const auto failure = leavemsg::testing::fileFailureOf([] { StatusFile::read(Status); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->reason(), FileFailure::Reason::ReadFailed);
}

struct StoreCase {
    const char* name;
    PresetStatus status;
    std::string reason;
    friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
};

class StatusFileStoring : public StatusFileTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(StatusFileStoring, RefusesWhatTheDeskWouldRefuseAndKeepsTheOldFile) {
    StatusFile::store(Status, Ann);
    const std::string before = folder.read(Status);
    const auto failure = leavemsg::testing::fileFailureOf([] { StatusFile::store(Status, GetParam().status); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->reason(), FileFailure::Reason::WriteFailed);
    EXPECT_NE(std::string(failure->what()).find(GetParam().reason), std::string::npos) << failure->what();
    EXPECT_EQ(folder.read(Status), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StatusFileStoring,
    ::testing::Values(
        StoreCase{"a double quote", {"Ann \"Al\"", "", "", "", "2026-12-24 15:04:05"}, "double quote"},
        StoreCase{"a line end", {"Ann", "Lab\r\n", "", "", "2026-12-24 15:04:05"}, "the Location text"},
        StoreCase{"a NUL", {"Ann", "", std::string("3\0pm", 4), "", "2026-12-24 15:04:05"}, "the Will Return at text"},
        StoreCase{"no time", {"Ann", "", "", "", "today"}, "yyyy-mm-dd hh:mm:ss"}),
    CaseName{});

TEST_F(StatusFileTest, TheWatchTellsOfChangesToTheFileAndOfNoOther) {
    FileChangeWatch watch(".", Status);
    EXPECT_FALSE(watch.takeChanges());

    folder.write("MESSAGE.TXT", "\"a\"\r\n");
    StatusFile::store("OTHER.TXT", Ann);
    EXPECT_FALSE(watch.takeChanges());

    StatusFile::store(Status, Ann);  // put in place by a rename
    EXPECT_TRUE(watch.takeChanges());
    EXPECT_FALSE(watch.takeChanges());  // taken: nothing waits

    writeStatus("by hand");  // written where it stands
    EXPECT_TRUE(watch.takeChanges());
    ::chmod(Status.c_str(), 0660);
    EXPECT_TRUE(watch.takeChanges());
    StatusFile::clear(Status);
    EXPECT_TRUE(watch.takeChanges());
}

}  // namespace
