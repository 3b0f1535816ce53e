#pragma once

#include <cstdint>
#include <string>

#include "files/MessageRecord.h"
#include "files/RecordScanner.h"

namespace leavemsg {

// The records of an open file, one after another, read in blocks of a fixed
// size: memory stays the same whatever the file holds.
class RecordStream {
public:
    // Reads `descriptor` from `from` (the start of a record, or of the file)
    // up to `length`, e.g. the file's size when it was last seen whole; bytes
    // added later are not read. `name` stands for the file in failure
    // reports. The descriptor stays the caller's.
    RecordStream(int descriptor, std::string name, std::uint64_t length, std::uint64_t from = 0);

    // The next record, or nullptr when the data holds no more. The record
    // lives until the next call. Throws FileFailure (ReadFailed).
    const MessageRecord* next();

    // Whether the next records' texts are read (RecordScanner::keepTexts).
    void keepTexts(bool keep) { scanner_.keepTexts(keep); }

    // Where the record last given begins in the file, and how long it is.
    std::uint64_t recordStart() const { return recordStart_; }
    std::uint64_t recordLength() const { return recordLength_; }
    // How many records have been given so far.
    std::uint64_t count() const { return count_; }

    // Once next() gave nullptr: where the records and the data end.
    RecordsEnd end() const;

private:
    // Reads the next block; false when there is no more.
    bool readMore();

    int descriptor_;
    std::string name_;
    std::uint64_t length_;
    std::uint64_t from_;
    std::string buffer_;
    std::size_t fed_ = 0;      // bytes of the buffer given to the scanner
    std::size_t filled_ = 0;   // bytes of the buffer that hold file data
    std::uint64_t readTo_ = 0; // where the next block begins in the file
    bool dataOver_ = false;
    bool finished_ = false;
    RecordScanner scanner_;
    std::uint64_t recordStart_ = 0;
    std::uint64_t recordLength_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace leavemsg
