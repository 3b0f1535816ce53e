#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/MessageRecord.h"

namespace leavemsg {

// The one reader of the quoted-field syntax of MESSAGE.TXT and PW.TXT. Every
// reader of the files goes through it: the desk's reader (MessageFile::
// readRecord, FieldSyntax::readField), the append's check of the file's tail,
// and the owner's tool's list, delete and watch (RecordStream). So they all
// agree on where each record begins and ends and on what it holds.

// A byte of this code ends a file's data: nothing after it is read.
inline constexpr unsigned char EndOfTextMark = 26;
// An append writes its record over an end mark that lies this close to the
// end of the file.
inline constexpr std::size_t MarkSearchLength = 128;
// The longest text kept of one field. The desk writes at most MessageRecord::LineLength;
// a longer field is damage (an unclosed quote, say), and is read through to
// its end but kept only this far, so that memory stays bounded on any bytes.
inline constexpr std::size_t MostFieldText = 4096;
inline constexpr int FieldsPerRecord = 3 + MessageLineCount;

// The bytes up to the first end mark.
std::string_view dataBeforeEndMark(std::string_view bytes);

// Where the records of a file's data end, as every reader sees them.
struct RecordsEnd {
    // The end of the last record, or of the blanks after it: where the next
    // record may go once `closing` is written there.
    std::uint64_t wholeEnd = 0;
    // Where the data ends: the physical end, or the first end mark.
    std::uint64_t dataEnd = 0;
    // The bytes that close the last record when its last field runs to the
    // end of the data (readers show it as a message; bytes written right
    // after it would become part of it). Empty when it is closed.
    std::string_view closing;

    // A record cut short (fewer than ten fields) lies between wholeEnd and
    // dataEnd: no reader shows it as a message.
    bool torn() const { return wholeEnd < dataEnd; }
};

// Reads fields (ten to a record, or one at a time) from bytes given in pieces
// of any size, by the rules of the syntax:
//   - blanks before a field are skipped;
//   - a quoted field runs to the next double quote; after it blanks are
//     skipped and one comma, or a CR with the LF right after it, is taken;
//     any other byte is left as the start of the next field;
//   - an unquoted field runs to a comma or a CR (taken, with an LF right
//     after the CR); LF bytes in it are dropped, and a CR right after an LF;
//     leading blanks and tabs and trailing blanks are trimmed;
//   - bytes of code 0 are dropped; the end of the data ends a field.
// A record is ten fields. A unit ends when the byte after it is seen, or when
// the data ends (finish): bytes still to come can change a unit until then.
class RecordScanner {
public:
    // How many fields make a unit: FieldsPerRecord for records, 1 for fields.
    explicit RecordScanner(int fieldsPerUnit = FieldsPerRecord);

    struct Step {
        std::size_t taken = 0;   // bytes of the piece read; the rest is for the next call
        bool unitEnded = false;  // a whole unit is ready (texts(), unitStart(), unitEnd())
        bool dataEnded = false;  // an end mark was met: the data is over, call finish()
    };
    // Reads on in `bytes`, which follow the bytes given before. Stops after
    // the end of a unit, so that the caller can take it before it is reused,
    // and at an end mark (which is not taken).
    Step feed(std::string_view bytes);

    // The data is over (later calls give false). True when a unit was pending and all its fields had
    // begun: it ends at the end of the data (its last field may be unclosed;
    // closing() says how to close it). False when no field had begun or the
    // unit was cut short (its bytes are torn: from unitStart() to position()).
    bool finish();

    // The unit just ended: its texts (each at most MostFieldText long), where
    // it began and ended, counted in bytes given since this scanner was made.
    const MessageRecord& record() const { return record_; }
    const std::string& field(int place) const { return *places_[static_cast<std::size_t>(place)]; }
    std::uint64_t unitStart() const { return unitStart_; }
    std::uint64_t unitEnd() const { return unitEnd_; }
    // All bytes taken so far.
    std::uint64_t position() const { return position_; }
    // How many fields of the unit now being read have begun.
    int fieldsBegun() const { return fieldsBegun_; }

    // After finish() gave a unit: the bytes that end its last field and line
    // without changing any text ("\"\r\n" after an unclosed quote, a line end
    // after an unquoted field), so that bytes written after them start a new
    // unit. Empty when the unit was closed already.
    std::string_view closing() const { return closing_; }

    // After finish(): where the units and the data end, for bytes given from
    // `start` on in the file.
    RecordsEnd recordsEnd(std::uint64_t start) const;

    // Forgets the unit just ended, ready for the next (feed does this itself).
    void startNextUnit();

    // Whether the texts of the units read from now on are kept (they are by
    // default). A reader that needs only where units begin and end reads
    // faster without them; their texts are then empty.
    void keepTexts(bool keep) { keepTexts_ = keep; }

    // Wipes the texts (they may hold a password from PW.TXT).
    void wipe();

private:
    enum class State : std::uint8_t { BeforeField, Quoted, AfterQuote, AfterLineEndCr, Unquoted, UnquotedAfterLf };

    void beginField();
    bool endField();  // true when the unit is complete
    void keep(const char* from, std::size_t length);

    int fieldsPerUnit_;
    MessageRecord record_;
    std::array<std::string*, FieldsPerRecord> places_{};
    State state_ = State::BeforeField;
    int fieldsBegun_ = 0;
    bool unquoted_ = false;
    bool ended_ = false;
    bool finished_ = false;  // the data is over: nothing more to read
    bool keepTexts_ = true;
    std::uint64_t position_ = 0;
    std::uint64_t unitStart_ = 0;
    std::uint64_t unitEnd_ = 0;
    std::string_view closing_;
};

// One record at a time out of bytes in memory, for code that holds the bytes
// itself.
struct ScanOutcome {
    enum class Kind {
        Whole,       // a record of ten fields, `length` bytes from the start
        Unfinished,  // the data ends before the record does (or could still change it)
        NoRecord,    // the data is over and holds no more whole records
    };
    Kind kind;
    std::size_t length = 0;
};

// Scans one record at the start of `data`, which holds no code 26, into
// `record`.
//
// With `dataIsComplete`, the end of `data` is the end of the file's data, as
// for a reader of the whole file: a record the end cuts short is NoRecord,
// a record whose last field runs to the end is Whole.
// Without it more bytes may follow: a record is Whole only when no byte after
// it could change it, i.e. the scan never had to look at the end of `data`;
// otherwise it is Unfinished.
ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record);

class InputFile;
// Reads the next unit from where the file stands (the start of a unit); false
// when the data holds none. The file stands after the unit then.
bool readUnit(InputFile& file, RecordScanner& scanner);

// A message's id: a short digest of its ten texts, and after a dot how many
// identical messages stand before it when there are any ("3fa9c2d1e07b",
// "3fa9c2d1e07b.2"). It stays the same while other messages come and go, and
// two identical messages left in the same minute get two ids.
using RecordDigest = std::uint64_t;
RecordDigest recordDigest(const MessageRecord& record);
std::string recordIdText(RecordDigest digest, std::uint64_t identicalBefore);

// Counts, message by message, the identical ones seen before, to make ids.
// Keeps 8 to 16 bytes for each distinct message seen.
class RecordIdCounter {
public:
    // The id of the next message in file order.
    std::string idOf(const MessageRecord& record);

private:
    // How many messages with this digest came before, counting this one in.
    std::uint64_t countIn(RecordDigest digest);

    // Each slot holds a digest and its count in 16 bits (0: an empty slot);
    // counts that outgrow them go on in `manyCopies_`.
    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
    std::vector<std::pair<RecordDigest, std::uint64_t>> manyCopies_;
};

}  // namespace leavemsg
