// The owner's tool's record scanner and stream: the same records as the desk's
// reader, and never a record that bytes still to come could change.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "files/FileDescriptor.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "files/RecordScanner.h"
#include "files/RecordStream.h"
#include "support/CaseNames.h"
#include "support/RecordBytes.h"

using namespace leavemsg;
using namespace std::string_literals;
using leavemsg::testing::ScratchFolder;

namespace {

// A record's ten texts, so a failed check shows them.
using Texts = std::vector<std::string>;

using leavemsg::testing::textsOf;

MessageRecord deskMessage(int number, int filledLines) {
    std::vector<std::string> lines;
    // A count beyond MessageLineCount stops at that limit, and 0 leaves the list empty.
    for (int line = 0; line < filledLines && line < MessageLineCount; ++line) {
        // The comma checks that a separator inside a text does not end its field.
        lines.push_back("line " + std::to_string(line + 1) + ", with a comma");
    }
    return leavemsg::testing::deskRecord("Visitor " + std::to_string(number), "04/12/93", "0915", lines);
}

std::string deskFile(int count) {
    std::string bytes;
    // The remainder runs through 0 to 7, so record lengths vary within one file: message 7 asks
    // for seven filled lines, message 8 for none.
    for (int number = 1; number <= count; ++number) bytes += MessageFile::recordBytes(deskMessage(number, number % 8));
    return bytes;
}

// What the desk's reader gives for a file holding `bytes`.
std::vector<Texts> deskReaderRecords(const ScratchFolder& folder, const std::string& bytes) {
    // Both reading helpers use this one name and open it without a folder, so the scratch folder
    // has to be the current directory.
    folder.write("MESSAGE.TXT", bytes);
    InputFile file("MESSAGE.TXT");
    std::vector<Texts> records;
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(textsOf(*record));
    return records;
}

struct StreamedRecord {
    Texts texts;
    std::uint64_t start;
    // Bytes from this start to the next record's, with the separator after the tenth field
    // included.
    std::uint64_t length;
};

std::vector<StreamedRecord> streamedRecords(const ScratchFolder& folder, const std::string& bytes) {
    folder.write("MESSAGE.TXT", bytes);
    // The stream is given only the descriptor's number, so the owner is declared first and thereby
    // outlives the stream.
    FileDescriptor file(::open("MESSAGE.TXT", O_RDONLY | O_CLOEXEC));
    // The size is that of the whole file, including whatever lies after a code 26.
    RecordStream stream(file.get(), "MESSAGE.TXT", bytes.size());
    std::vector<StreamedRecord> records;
    // A null pointer ends the loop. Texts and place are copied within each step, so the list does
    // not lean on the stream once this function returns.
    while (const MessageRecord* record = stream.next()) {
        records.push_back({textsOf(*record), stream.recordStart(), stream.recordLength()});
    }
    return records;
}

// The whole records at the start of `bytes` when more bytes may follow.
std::vector<StreamedRecord> recordsSoFar(std::string_view bytes) {
    const std::string_view data = dataBeforeEndMark(bytes);
    std::vector<StreamedRecord> records;
    MessageRecord record;
    std::size_t at = 0;
    for (;;) {
        // The false says that the data may still grow, so a record that later bytes could alter
        // must not come back as Whole.
        const ScanOutcome outcome = scanRecord(data.substr(at), false, record);
        // A record's start is known only from the length of the one before it, so nothing after
        // the first unfinished record can be scanned.
        if (outcome.kind != ScanOutcome::Kind::Whole) break;
        records.push_back({textsOf(record), at, outcome.length});
        at += outcome.length;
    }
    return records;
}

// Drops the places, because the desk's reader gives texts alone to compare with.
std::vector<Texts> textsOnly(const std::vector<StreamedRecord>& records) {
    std::vector<Texts> texts;
    for (const auto& record : records) texts.push_back(record.texts);
    return texts;
}

struct FileCase {
    std::string name;
    std::string bytes;
};

// GoogleTest finds this function through the argument's namespace; without it a failed case would
// be printed as the raw bytes of the struct.
void PrintTo(const FileCase& fileCase, std::ostream* out) { *out << fileCase.name; }

// Must stay above FileCases: objects at namespace scope in one file are built from top to bottom,
// and the table copies from this one and the next.
const std::string DeskRecord = MessageFile::recordBytes(deskMessage(1, 2));
// Six empty quoted fields. After sender, date, time and one message line they bring a record to
// its ten: 3 + 1 + 6.
const std::string EmptyLines = "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

// Most cases turn on where a field ends. In the shifted one, the quote before hi closes the first
// field as "say ", and the bare text up to the next comma becomes the second. With d, t and the
// six empty lines that makes ten, so the last empty field is left over as the start of an
// unfinished record. The NUL case needs the s suffix, since a plain literal would stop at its
// first zero byte.
const FileCase FileCases[] = {
    {"empty file", ""},
    {"desk records", deskFile(9)},
    {"blanks only", "   "},
    {"ends inside a record", DeskRecord + DeskRecord.substr(0, 60)},
    {"ends inside the last quoted field", DeskRecord + DeskRecord.substr(0, DeskRecord.size() - 4)},
    {"ends after the last closing quote", DeskRecord + DeskRecord.substr(0, DeskRecord.size() - 2)},
    {"ends between CR and LF", DeskRecord + DeskRecord.substr(0, DeskRecord.size() - 1)},
    {"code 26 at the end", DeskRecord + "\x1a"},
    {"code 26 inside a record", DeskRecord + DeskRecord.substr(0, 50) + "\x1a" + DeskRecord},
    {"bytes after a code 26", DeskRecord + "\x1a" + "junk\r\n" + DeskRecord},
    {"unquoted fields with blanks, tabs and commas", " \tBob ,03/05/01,0907\r\nhello  world  \r\n" + EmptyLines},
    {"lone LF and LF CR in a bare field", "a\nb\n\rc,d,e\r\n" + EmptyLines + "\"\"\r\n"},
    {"NUL bytes dropped", "\"A\0B\",\"x\0\",y\0z\r\n"s + EmptyLines + "\"\"\r\n"},
    {"a double quote inside a text shifts the fields", "\"say \"hi\" now\",\"d\",\"t\"\r\n" + EmptyLines + "\"\"\r\n"},
    {"closing quote then another byte", "\"a\"b,\"c\"  ,\"d\"   \r\n" + EmptyLines + "\"\"\r\n"},
    {"fields spread over lines as they come", "\"a\",\"b\"\r\n\"c\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\"\r\n"},
    {"CR LF inside quotes", "\"one\r\ntwo\",\"d\",\"t\"\r\n" + EmptyLines + "\"\"\r\n"},
    {"a record longer than a block", "\"" + std::string(300 * 1024, 'x') + "\",\"d\",\"t\"\r\n" + EmptyLines + "\"\"\r\n" + DeskRecord},
    {"records across block boundaries", deskFile(1200)},
};

class RecordScannerFileTest : public ::testing::TestWithParam<FileCase> {
protected:
    // GoogleTest builds a new fixture for each case, so no file is left over from another one.
    ScratchFolder folder;
};

TEST_P(RecordScannerFileTest, StreamGivesWhatTheDesksReaderGivesWithItsPlaces) {
    const std::string& bytes = GetParam().bytes;
    const std::vector<StreamedRecord> streamed = streamedRecords(folder, bytes);
    EXPECT_EQ(textsOnly(streamed), deskReaderRecords(folder, bytes));
    // The records lie one after another from the file's start.
    std::uint64_t next = 0;
    for (const auto& record : streamed) {
        // Blanks before a record have to count as part of it, or its start would lie beyond the
        // sum of the lengths so far.
        EXPECT_EQ(record.start, next);
        next += record.length;
    }
}

TEST_P(RecordScannerFileTest, WhatIsWholeSoFarStaysSoWhateverFollows) {
    const std::string& bytes = GetParam().bytes;
    const std::vector<StreamedRecord> whole = streamedRecords(folder, bytes);
    // Every cut of the file: the records whole before it are the file's first
    // records, in the same places. Long files are cut at a sample of places.
    const std::size_t step = bytes.size() > 4096 ? bytes.size() / 97 + 1 : 1;
    // With a step of 1 the uncut file is tried too. For 4097 bytes the step is 4097 / 97 + 1 = 43,
    // and a long file gets at most 97 cuts.
    for (std::size_t cut = 0; cut <= bytes.size(); cut += step) {
        const std::vector<StreamedRecord> soFar = recordsSoFar(std::string_view(bytes).substr(0, cut));
        // Fewer records than in the whole file are fine, more are not; stopping here also keeps
        // the index into the whole list within range.
        ASSERT_LE(soFar.size(), whole.size()) << "cut at " << cut;
        for (std::size_t k = 0; k < soFar.size(); ++k) {
            ASSERT_EQ(soFar[k].texts, whole[k].texts) << "cut at " << cut << ", record " << k + 1;
            // Equal lengths from offset 0 on also mean equal starts, so the starts need no check
            // of their own.
            ASSERT_EQ(soFar[k].length, whole[k].length) << "cut at " << cut << ", record " << k + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordScannerFileTest, ::testing::ValuesIn(FileCases), leavemsg::testing::CaseName{});

TEST(RecordScannerTest, RecordsTheDeskWritesAreWholeAsSoonAsTheirLastByteIsThere) {
    const std::string bytes = deskFile(20);
    EXPECT_EQ(recordsSoFar(bytes).size(), 20u);
    // Without the final LF the data ends in a CR. An LF may still come and belong to the record,
    // so its length is open and only 19 count.
    EXPECT_EQ(recordsSoFar(bytes.substr(0, bytes.size() - 1)).size(), 19u);
}

TEST(RecordScannerTest, ACode26EndsTheDataForNowBeforeItIsWrittenOver) {
    // The record before the mark is whole; the mark may still be written over.
    EXPECT_EQ(recordsSoFar(DeskRecord + "\x1a").size(), 1u);
    // The mark is cut off before the scan, so these 30 bytes count as a record still being
    // written.
    EXPECT_EQ(recordsSoFar(DeskRecord.substr(0, 30) + "\x1a").size(), 0u);
}

// Bytes of the syntax's special characters in every order: the stream and the
// desk's reader agree on all of them.
TEST(RecordScannerRandomTest, AgreesWithTheDesksReaderOnShuffledSyntax) {
    ScratchFolder folder;
    // Repeated characters come up more often: 4 of the 18 are quotes. The s suffix keeps the NUL
    // and the code 26 after it.
    const std::string alphabet = "\"\"\"\",,,\r\r\n\n  \tab\0\x1a"s;
    // The seed is fixed and the engine's sequence is set by the C++ standard, so a failing round
    // comes back on the next run.
    std::mt19937 random(20240601);
    for (int round = 0; round < 1500; ++round) {
        std::string bytes;
        const std::size_t length = random() % 120;
        for (std::size_t k = 0; k < length; ++k) bytes += alphabet[random() % alphabet.size()];
        const std::vector<StreamedRecord> streamed = streamedRecords(folder, bytes);
        ASSERT_EQ(textsOnly(streamed), deskReaderRecords(folder, bytes)) << ::testing::PrintToString(bytes);
        // The + 1 lets the cut fall at the very end and avoids a remainder by zero when the
        // round's text is empty.
        const std::vector<StreamedRecord> soFar = recordsSoFar(bytes.substr(0, random() % (length + 1)));
        ASSERT_LE(soFar.size(), streamed.size()) << ::testing::PrintToString(bytes);
        for (std::size_t k = 0; k < soFar.size(); ++k) {
            ASSERT_EQ(soFar[k].texts, streamed[k].texts) << ::testing::PrintToString(bytes);
            ASSERT_EQ(soFar[k].length, streamed[k].length) << ::testing::PrintToString(bytes);
        }
    }
}

}  // namespace
