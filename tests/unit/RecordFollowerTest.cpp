// Following MESSAGE.TXT: each new whole record once and in order, whatever
// happens to the file between looks.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "admin/shared/RecordFollower.h"
#include "files/MessageFile.h"
#include "support/CaseNames.h"
#include "support/RecordBytes.h"

using namespace leavemsg;
using leavemsg::admin::FollowedRecord;
using leavemsg::admin::RecordFollower;
using leavemsg::RecordIdCounter;
using leavemsg::testing::ScratchFolder;

namespace {

MessageRecord message(const std::string& sender) {
    return leavemsg::testing::deskRecord(sender, "04/12/93", "0915", {"Please call back"});
}

std::string bytesOf(std::initializer_list<std::string> senders) {
    std::string bytes;
    for (const std::string& sender : senders) bytes += MessageFile::recordBytes(message(sender));
    return bytes;
}

// "3 Cy" for the third record of the file, from Cy.
std::vector<std::string> announced(const std::vector<FollowedRecord>& records) {
    std::vector<std::string> shown;
    for (const auto& followed : records) {
        const auto end = followed.record.sender.find_last_not_of(' ');
        shown.push_back(std::to_string(followed.number) + " " + followed.record.sender.substr(0, end + 1));
    }
    return shown;
}

using Shown = std::vector<std::string>;

// One look at the file, as the watch takes it: a file shorter than what was
// read is another one; then every byte from where the reading stopped.
Shown look(RecordFollower& follower, const std::string& file) {
    if (file.size() < follower.readFrom()) follower.fileReplaced();
    const Shown shown = announced(follower.take(std::string_view(file).substr(follower.readFrom())));
    follower.reachedEnd();
    return shown;
}

TEST(RecordFollowerTest, AGrowingFileGivesEachNewRecordOnceWithItsNumber) {
    RecordFollower follower;
    EXPECT_EQ(look(follower, ""), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann"})), Shown{"1 Ann"});
    EXPECT_EQ(look(follower, bytesOf({"Ann"})), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Bob", "Cy"})), (Shown{"2 Bob", "3 Cy"}));
    EXPECT_EQ(follower.readFrom(), bytesOf({"Ann", "Bob", "Cy"}).size());
    EXPECT_EQ(follower.knownRecords().size(), 3u);
}

TEST(RecordFollowerTest, ARecordArrivingInPiecesComesOnceWhenItsLastByteIsThere) {
    RecordFollower follower;
    const std::string file = bytesOf({"Ann", "Bob"});
    const std::size_t firstEnd = bytesOf({"Ann"}).size();
    Shown all;
    for (std::size_t length = 0; length <= file.size(); ++length) {
        const Shown shown = look(follower, file.substr(0, length));
        if (length == firstEnd) {
            EXPECT_EQ(shown, Shown{"1 Ann"});
        } else if (length == file.size()) {
            EXPECT_EQ(shown, Shown{"2 Bob"});
        } else {
            EXPECT_EQ(shown, Shown{}) << "after " << length << " bytes";
        }
    }
    // A CR whose LF has not come yet leaves the record open: the LF belongs to it.
    RecordFollower pieces;
    EXPECT_EQ(look(pieces, file.substr(0, firstEnd - 1)), Shown{});
    EXPECT_EQ(look(pieces, file.substr(0, firstEnd + 5)), Shown{"1 Ann"});
}

TEST(RecordFollowerTest, ADeletedFileIsFollowedAgainWhenTheDeskCreatesIt) {
    RecordFollower follower;
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Bob"})), (Shown{"1 Ann", "2 Bob"}));
    follower.fileDeleted();
    // The same message again after a delete at the desk is a new one.
    EXPECT_EQ(look(follower, bytesOf({"Bob"})), Shown{"1 Bob"});
    EXPECT_EQ(look(follower, bytesOf({"Bob", "Cy"})), Shown{"2 Cy"});
}

TEST(RecordFollowerTest, AFileCutShorterIsReadAgainAndOnlyWhatItDidNotHoldIsNew) {
    RecordFollower follower;
    look(follower, bytesOf({"Ann", "Bob", "Cy"}));
    // Cut back to its first record, then a message comes.
    EXPECT_EQ(look(follower, bytesOf({"Ann"})), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Dee"})), Shown{"2 Dee"});
    // Emptied in place.
    EXPECT_EQ(look(follower, ""), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Eve"})), Shown{"1 Eve"});
}

TEST(RecordFollowerTest, MessagesDeletedByNumberBringNoRepeatsAndLaterOnesCome) {
    RecordFollower follower;
    look(follower, bytesOf({"Ann", "Bob", "Cy", "Dee"}));
    // leavemsg-admin delete 2 puts a new file in place: the same size or not,
    // the watch is told it was replaced.
    follower.fileReplaced();
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Cy", "Dee"})), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Cy", "Dee", "Eve"})), Shown{"4 Eve"});
    // A message that came while the file was being replaced is new in the new file.
    follower.fileReplaced();
    EXPECT_EQ(look(follower, bytesOf({"Cy", "Dee", "Eve", "Fay"})), Shown{"4 Fay"});
    // Replaced twice before a look: still only the record never seen.
    follower.fileReplaced();
    follower.fileReplaced();
    EXPECT_EQ(look(follower, bytesOf({"Eve", "Fay", "Gus"})), Shown{"3 Gus"});
}

TEST(RecordFollowerTest, ARecordWrittenOverAFinalCode26ComesOnce) {
    ScratchFolder folder;
    folder.write("MESSAGE.TXT", bytesOf({"Ann"}) + "\x1a");
    RecordFollower follower;
    EXPECT_EQ(look(follower, folder.read("MESSAGE.TXT")), Shown{"1 Ann"});
    // The desk's own append puts the next record where the mark was.
    MessageFile::appendRecord(message("Bob"), "MESSAGE.TXT");
    ASSERT_EQ(folder.read("MESSAGE.TXT"), bytesOf({"Ann", "Bob"}));
    EXPECT_EQ(look(follower, folder.read("MESSAGE.TXT")), Shown{"2 Bob"});
    EXPECT_EQ(look(follower, folder.read("MESSAGE.TXT")), Shown{});
    // A mark in the middle of a record holds the record back until it is written over.
    const std::string partial = bytesOf({"Ann", "Bob"}) + bytesOf({"Cy"}).substr(0, 40);
    EXPECT_EQ(look(follower, partial + "\x1a"), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Bob", "Cy"})), Shown{"3 Cy"});
}

TEST(RecordFollowerTest, ATornTailCutBackIsNoLossAndNoRepeat) {
    RecordFollower follower;
    const std::string torn = bytesOf({"Ann"}) + bytesOf({"Bob"}).substr(0, 70);
    EXPECT_EQ(look(follower, torn), Shown{"1 Ann"});
    EXPECT_EQ(look(follower, bytesOf({"Ann"})), Shown{});
    EXPECT_EQ(look(follower, bytesOf({"Ann", "Cy"})), Shown{"2 Cy"});
}

TEST(RecordFollowerTest, EachNewRecordHasTheIdThatListGivesIt) {
    RecordFollower follower;
    const auto idsOf = [](const std::vector<FollowedRecord>& records) {
        std::vector<std::string> ids;
        for (const auto& followed : records) ids.push_back(followed.id);
        return ids;
    };
    const std::string file = bytesOf({"Ann", "Bob", "Ann"});
    std::vector<std::string> expected;
    RecordIdCounter counter;
    for (const char* sender : {"Ann", "Bob", "Ann"}) expected.push_back(counter.idOf(message(sender)));
    ASSERT_NE(expected[0], expected[2]);
    // Two looks: the ids go on counting from the records already known.
    EXPECT_EQ(idsOf(follower.take(std::string_view(file).substr(0, bytesOf({"Ann"}).size() + 1))),
              std::vector<std::string>{expected[0]});
    follower.reachedEnd();
    EXPECT_EQ(idsOf(follower.take(std::string_view(file).substr(follower.readFrom()))),
              (std::vector<std::string>{expected[1], expected[2]}));
    // A new file in its place without the first: counted again from its start.
    follower.fileReplaced();
    const std::string after = bytesOf({"Bob", "Ann", "Ann"});
    RecordIdCounter again;
    std::vector<std::string> expectedAfter;
    for (const char* sender : {"Bob", "Ann", "Ann"}) expectedAfter.push_back(again.idOf(message(sender)));
    EXPECT_EQ(idsOf(follower.take(after)), std::vector<std::string>{expectedAfter[2]});
}

TEST(RecordFollowerTest, PiecesOfAnySizeGiveTheRecordsAndDigestsOfAWholeReading) {
    const std::string file = bytesOf({"Ann", "Bob", "Cy", "Dee"}) + bytesOf({"Eve"}).substr(0, 30);
    std::vector<RecordFollower::Digest> expected;
    for (const char* sender : {"Ann", "Bob", "Cy", "Dee"}) expected.push_back(RecordFollower::digestOf(bytesOf({sender})));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{571}, file.size()}) {
        RecordFollower follower;
        Shown shown;
        while (follower.readTo() < file.size()) {
            const auto records = follower.take(std::string_view(file).substr(follower.readTo(), piece));
            for (const auto& one : announced(records)) shown.push_back(one);
        }
        follower.reachedEnd();
        EXPECT_EQ(shown, (Shown{"1 Ann", "2 Bob", "3 Cy", "4 Dee"})) << "in pieces of " << piece;
        EXPECT_EQ(follower.knownRecords(), expected) << "in pieces of " << piece;
        EXPECT_EQ(follower.readFrom(), bytesOf({"Ann", "Bob", "Cy", "Dee"}).size());
    }
}

struct ResumeCase {
    std::string name;
    std::string fileNow;
    Shown expected;
};

void PrintTo(const ResumeCase& resumeCase, std::ostream* out) { *out << resumeCase.name; }

// A watch that ran before knew the records Ann, Bob; what the file holds when it starts again.
const ResumeCase ResumeCases[] = {
    {"unchanged", bytesOf({"Ann", "Bob"}), {}},
    {"grown", bytesOf({"Ann", "Bob", "Cy", "Dee"}), {"3 Cy", "4 Dee"}},
    {"first deleted by number then one more", bytesOf({"Bob", "Cy"}), {"2 Cy"}},
    {"deleted and a new one", bytesOf({"Cy"}), {"1 Cy"}},
    {"deleted", "", {}},
    {"grown by half a record", bytesOf({"Ann", "Bob"}) + bytesOf({"Cy"}).substr(0, 20), {}},
};

class RecordFollowerResumeTest : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(RecordFollowerResumeTest, NeitherRepeatsNorMisses) {
    RecordFollower before;
    look(before, bytesOf({"Ann", "Bob"}));
    RecordFollower after(before.knownRecords());
    EXPECT_EQ(look(after, GetParam().fileNow), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, RecordFollowerResumeTest, ::testing::ValuesIn(ResumeCases),
                         leavemsg::testing::CaseName{});

// The same message again: a visitor's message byte for byte the same as one
// that was deleted (same sender, text and minute) is a new message.
struct AgainCase {
    std::string name;
    std::vector<std::string> known;  // the senders of the records known, in the file
    RecordFollower::Since since;      // what became of that file
    std::vector<std::string> now;     // the senders of the file's records now
    Shown expected;
};

void PrintTo(const AgainCase& againCase, std::ostream* out) { *out << againCase.name; }

using Since = RecordFollower::Since;

const AgainCase AgainCases[] = {
    // A delete and an append between two looks: delete N puts a new file in
    // place, and a visitor waiting for the lock appends to it at once.
    {"the only one deleted and left again", {"X"}, Since::Replaced, {"X"}, {"1 X"}},
    {"the last one deleted and left again", {"Ann", "X"}, Since::Replaced, {"Ann", "X"}, {"2 X"}},
    {"one before the last deleted and left again", {"Ann", "X", "Bob"}, Since::Replaced, {"Ann", "Bob", "X"}, {"3 X"}},
    {"one of two alike deleted and left again", {"X", "X"}, Since::Replaced, {"X", "X"}, {"2 X"}},
    {"the first deleted, nothing new", {"X", "Ann"}, Since::Replaced, {"Ann"}, {}},
    {"one of two alike deleted, nothing new", {"X", "X", "Ann"}, Since::Replaced, {"X", "Ann"}, {}},
    // In place, a record stands where it stood or is gone.
    {"cut in place and the same again", {"Ann", "Bob", "X"}, Since::CutShorter, {"Ann", "X"}, {"2 X"}},
    {"the same file grown", {"Ann", "X"}, Since::CutShorter, {"Ann", "X", "X"}, {"3 X"}},
    {"the same file as it was", {"Ann", "X"}, Since::CutShorter, {"Ann", "X"}, {}},
};

class RecordFollowerAgainTest : public ::testing::TestWithParam<AgainCase> {};

std::string bytesOfAll(const std::vector<std::string>& senders) {
    std::string bytes;
    for (const std::string& sender : senders) bytes += bytesOf({sender});
    return bytes;
}

TEST_P(RecordFollowerAgainTest, InAWatchThatRanAllAlong) {
    RecordFollower follower;
    look(follower, bytesOfAll(GetParam().known));
    if (GetParam().since == Since::Replaced) follower.fileReplaced();
    if (GetParam().since == Since::CutShorter) follower.fileCutShorter();
    EXPECT_EQ(look(follower, bytesOfAll(GetParam().now)), GetParam().expected);
}

TEST_P(RecordFollowerAgainTest, InAWatchStartedAgain) {
    RecordFollower before;
    look(before, bytesOfAll(GetParam().known));
    RecordFollower after(before.knownRecords(), GetParam().since);
    EXPECT_EQ(look(after, bytesOfAll(GetParam().now)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Files, RecordFollowerAgainTest, ::testing::ValuesIn(AgainCases),
                         leavemsg::testing::CaseName{});

TEST(RecordFollowerTest, TheRecordsKnownAreMadeAgainOnlyWhenTheFileChangesOtherThanByGrowing) {
    RecordFollower follower;
    look(follower, bytesOf({"Ann"}));
    const std::uint64_t grown = follower.revision();
    look(follower, bytesOf({"Ann", "Bob"}));
    EXPECT_EQ(follower.revision(), grown);
    for (const auto change : {&RecordFollower::fileReplaced, &RecordFollower::fileCutShorter,
                              &RecordFollower::fileDeleted}) {
        const std::uint64_t before = follower.revision();
        (follower.*change)();
        EXPECT_GT(follower.revision(), before);
        look(follower, bytesOf({"Ann"}));
    }
}

}  // namespace
