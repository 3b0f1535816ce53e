// The one scanner of the record syntax: the same records, in the same places,
// however its bytes come in pieces; a last record closed without a change to
// any text; bounded texts on damaged bytes; and the messages' ids.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/MessageFile.h"
#include "files/RecordScanner.h"
#include "support/CaseNames.h"
#include "support/RecordBytes.h"

using namespace leavemsg;
using namespace std::string_literals;

namespace {

using Texts = std::vector<std::string>;

using leavemsg::testing::textsOf;

// The reading rules as written, byte by byte: the model the scanner is held to.
class ModelReader {
public:
    // Keeps a view, not a copy, so the bytes must outlive the reader.
    explicit ModelReader(std::string_view bytes) : data_(dataBeforeEndMark(bytes)) {}

    // The next field, or false when no data is left before it begins.
    bool field(std::string& text) {
        while (peek() == ' ') ++at_;
        // Blanks have been skipped by now, so blanks at the end of the data do not make a field.
        if (peek() == End) return false;
        text.clear();
        if (peek() == '"') {
            ++at_;
            while (peek() != End && peek() != '"') {
                // Inside quotes only NUL is dropped; commas, CR and LF are part of the text.
                if (peek() != 0) text += data_[at_];
                ++at_;
            }
            // The end of the data closes a quoted field as well, so the quote may be absent here.
            if (peek() == '"') ++at_;
            while (peek() == ' ') ++at_;
            // At most one separator is taken. Any other byte stays and begins the next field:
            // "a"b, reads as a and then b.
            if (peek() == ',') {
                ++at_;
            } else if (peek() == '\r') {
                ++at_;
                if (peek() == '\n') ++at_;
            }
            return true;
        }
        for (;;) {
            const int byte = peek();
            // At least one byte was there when the field began, so running out of data ends it but
            // does not undo it.
            if (byte == End) break;
            ++at_;
            if (byte == ',') break;
            if (byte == '\r') {
                if (peek() == '\n') ++at_;
                break;
            }
            // A lone LF is no separator. It is dropped together with a CR right after it, so that
            // CR does not end the field either: a, LF, b, LF, CR, c reads as abc.
            if (byte == '\n') {
                if (peek() == '\r') ++at_;
            } else if (byte != 0) {
                text += static_cast<char>(byte);
            }
        }
        // Blanks and tabs go from the front but only blanks from the back, so a trailing tab
        // stays. For a tab, Bob and a blank, first is 1 and the last kept index is 3, which gives
        // length 3. Once first is found, the search from the back cannot fail.
        const auto first = text.find_first_not_of(" \t");
        text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
        return true;
    }

    // The next record's texts and where it ends, or false.
    bool record(Texts& texts, std::size_t& end) {
        texts.assign(FieldsPerRecord, "");
        for (std::string& text : texts) {
            // Fewer than ten fields make no record, and the end is left unset.
            if (!field(text)) return false;
        }
        end = at_;
        return true;
    }

private:
    // Lies outside the 0 to 255 that peek() gives for real bytes. Without the cast to unsigned
    // char, byte 255 could read as -1 and end the data early.
    static constexpr int End = -1;
    int peek() const { return at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : End; }

    std::string_view data_;
    std::size_t at_ = 0;
};

struct Read {
    std::vector<Texts> records;
    // Offset just past each record, counted from the first byte of the input.
    std::vector<std::uint64_t> ends;
    // Lets one check compare texts and places together.
    friend bool operator==(const Read&, const Read&) = default;
};

Read modelRead(std::string_view bytes) {
    ModelReader reader(bytes);
    Read read;
    Texts texts;
    std::size_t end = 0;
    while (reader.record(texts, end)) {
        read.records.push_back(texts);
        read.ends.push_back(end);
    }
    return read;
}

// The scanner fed the bytes in pieces of the given sizes, in turn.
Read scannerRead(std::string_view bytes, const std::vector<std::size_t>& pieces) {
    RecordScanner scanner;
    Read read;
    std::size_t at = 0;
    std::size_t piece = 0;
    while (at < bytes.size()) {
        // The sizes are used in rotation: 2 and 3 over seven bytes give 2, 3, 2. The list must not
        // be empty, and its sizes must be above zero for the loop to move on.
        const std::size_t length = std::min(pieces[piece++ % pieces.size()], bytes.size() - at);
        std::string_view rest = bytes.substr(at, length);
        bool over = false;
        // One feed may take less than the piece, as when a record ends in the middle of it, so the
        // rest is offered again.
        while (!rest.empty()) {
            const RecordScanner::Step step = scanner.feed(rest);
            rest.remove_prefix(step.taken);
            at += step.taken;
            if (step.unitEnded) {
                read.records.push_back(textsOf(scanner.record()));
                read.ends.push_back(scanner.unitEnd());
            }
            if (step.dataEnded) {
                // The break leaves only the inner loop; the flag stops the outer one, so that
                // nothing after the end mark is fed.
                over = true;
                break;
            }
        }
        if (over) break;
    }
    // Asked after an end mark too: a record whose tenth field has begun still counts when the data
    // stops there.
    if (scanner.finish()) {
        read.records.push_back(textsOf(scanner.record()));
        read.ends.push_back(scanner.unitEnd());
    }
    return read;
}

const std::string EmptyLines = "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n";

MessageRecord message(const std::string& sender, const std::string& line) {
    MessageRecord record;
    record.sender = sender;
    record.dateText = "12/24/26";
    record.timeText = "2130";
    record.lines[0] = line;
    return record;
}

TEST(RecordSyntaxTest, PiecesOfAnySizeReadAsTheRulesSayOnShuffledSyntax) {
    // Quotes are 6 of the 24 characters, so quoted fields open and close often.
    const std::string alphabet = "\"\"\"\"\"\",,,,\r\r\r\n\n\n   \tab\0\x1a"s;
    std::mt19937 random(20261224);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const std::size_t length = random() % 160;
        // Odd rounds leave out the last character, code 26, so that their data runs to its full
        // length; in even rounds a mark may cut it short.
        for (std::size_t k = 0; k < length; ++k) bytes += alphabet[random() % (alphabet.size() - (round % 2))];
        const Read expected = modelRead(bytes);
        // The sizes run from single bytes to everything at once. The + 1 keeps a size above zero
        // when the text is empty.
        for (const std::vector<std::size_t>& pieces :
             {std::vector<std::size_t>{1}, {2, 3}, {7}, {bytes.size() + 1}, {random() % 9 + 1, random() % 40 + 1}}) {
            ASSERT_EQ(scannerRead(bytes, pieces), expected) << ::testing::PrintToString(bytes);
        }
    }
}

struct CutCase {
    std::string name;
    std::string record;  // a record; every cut of it is tried
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

// In each case the tenth field is the last thing in the record, so the cuts reach every state it
// can be left in here: inside quotes, after them, in a bare text and between CR and LF.
const CutCase CutCases[] = {
    {"a desk record", MessageFile::recordBytes(message("Front desk      ", "Parcel arrived"))},
    {"unquoted fields", "Bob,03/05/01,0907\r\nhello\r\n" + EmptyLines},
    {"a bare last field with LF and CR in it", "\"a\",\"b\",\"c\"\r\n" + EmptyLines + "x\n\ry\n"},
    {"blanks around the last quote", "\"a\",\"b\",\"c\"\r\n" + EmptyLines + "  \" z \"  \r\n"},
};

class RecordClosingTest : public ::testing::TestWithParam<CutCase> {};

// Cut anywhere: a record whose ten fields have begun is closed by the bytes
// closing() gives, and then reads as before, with another record after it.
TEST_P(RecordClosingTest, AClosedLastRecordKeepsItsTextsAndTheNextOneFollows) {
    const std::string& whole = GetParam().record;
    const std::string next = MessageFile::recordBytes(message("Next            ", "after it"));
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string part = whole.substr(0, cut);
        RecordScanner scanner;
        const RecordScanner::Step step = scanner.feed(part);
        // The part holds one record at most, so a single feed has to take all of it.
        ASSERT_EQ(step.taken, part.size());
        // finish() is asked only if the feed has not already ended the record.
        const bool shown = step.unitEnded || scanner.finish();
        EXPECT_EQ(shown, modelRead(part).records.size() == 1);
        if (!shown) continue;
        const Texts texts = textsOf(scanner.record());
        // Too few closing bytes would let the next record run into the tenth field; too many would
        // put an extra empty field before it. Either way the second record would read differently.
        const std::string closed = part + std::string(scanner.closing());
        const Read read = modelRead(closed + next);
        ASSERT_EQ(read.records.size(), 2u);
        EXPECT_EQ(read.records[0], texts);
        // The added bytes belong wholly to the closed record, with none left for the next.
        EXPECT_EQ(read.ends[0], closed.size());
        EXPECT_EQ(read.records[1], textsOf(message("Next            ", "after it")));
    }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordClosingTest, ::testing::ValuesIn(CutCases), leavemsg::testing::CaseName{});

TEST(RecordSyntaxTest, AFieldLongerThanAnyFieldCanBeIsKeptOnlySoFarButReadToItsEnd) {
    // Well over the limit, so the text goes on long after the scanner has stopped keeping it.
    const std::string longText(3 * MostFieldText + 5, 'x');
    const std::string bytes = "\"" + longText + "\",\"d\",\"t\"\r\n" + EmptyLines + "\"\"\r\n" + "  " + longText +
                              "  ,\"d\",\"t\"\r\n" + EmptyLines + "\"\"\r\n";
    const Read read = scannerRead(bytes, {1000});
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0][0], longText.substr(0, MostFieldText));
    EXPECT_EQ(read.records[1][0], longText.substr(0, MostFieldText));
    // The dropped part of the long text must not turn up as the next field.
    EXPECT_EQ(read.records[1][1], "d");
    // Only the ends are compared, because the model keeps the long texts whole.
    EXPECT_EQ(read.ends, modelRead(bytes).ends);
}

TEST(RecordIdTest, IdenticalMessagesGetTwoIdsAndOthersDoNotChangeThem) {
    const MessageRecord alice = message("Alice           ", "Back at noon");
    const MessageRecord bob = message("Bob             ", "Parcel");
    const auto idsOf = [](const std::vector<MessageRecord>& records) {
        // A new counter for each list, so an id depends only on the messages in that list.
        RecordIdCounter counter;
        std::vector<std::string> ids;
        for (const MessageRecord& record : records) ids.push_back(counter.idOf(record));
        return ids;
    };
    const std::vector<std::string> ids = idsOf({alice, bob, alice});
    EXPECT_EQ(ids[0].size(), 12u);
    // The first of two equal messages has the plain id; the repeat adds its number.
    EXPECT_EQ(ids[2], ids[0] + ".2");
    EXPECT_NE(ids[0], ids[1]);
    // Bob's message deleted: Alice's two keep theirs; the second Alice deleted: the others keep theirs.
    EXPECT_EQ(idsOf({alice, alice}), (std::vector<std::string>{ids[0], ids[2]}));
    EXPECT_EQ(idsOf({alice, bob}), (std::vector<std::string>{ids[0], ids[1]}));
    // Bob keeps his id when he comes first, so the position in the list plays no part.
    EXPECT_EQ(idsOf({bob}), (std::vector<std::string>{ids[1]}));
}

TEST(RecordIdTest, ManyMessagesGetManyIds) {
    RecordIdCounter counter;
    std::set<std::string> ids;
    for (int number = 0; number < 20000; ++number) {
        // 50 divides 300, so there are just 300 different messages, each given 66 or 67 times;
        // most of the ids must therefore differ by the repeat alone.
        ids.insert(counter.idOf(message("Visitor " + std::to_string(number % 50), std::to_string(number % 300))));
    }
    // The set drops duplicates, so the full count means that no id was given twice.
    EXPECT_EQ(ids.size(), 20000u);
}

}  // namespace
