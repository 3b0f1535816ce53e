#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "admin/RecordScanner.h"
#include "files/MessageRecord.h"

namespace leavemsg::admin {

// The records of an open file, one after another, read in large blocks and
// scanned in place: memory stays the same whatever the file's size.
class RecordStream {
public:
    // Reads `descriptor` from its start up to `length` bytes, the file's size
    // when it was last seen whole; bytes added later are not read. `name`
    // stands for the file in failure reports. The descriptor stays the caller's.
    RecordStream(int descriptor, std::string name, std::uint64_t length);

    // The next whole record, or nullptr when the data holds no more. The
    // record lives until the next call. Throws FileFailure (ReadFailed).
    const MessageRecord* next();

    // Where the record last given begins in the file, and how long it is.
    std::uint64_t recordStart() const { return recordStart_; }
    std::uint64_t recordLength() const { return recordLength_; }
    // How many records have been given so far.
    std::uint64_t count() const { return count_; }

private:
    // Reads more of the file after what the buffer holds; false when there is no more.
    bool readMore();

    int descriptor_;
    std::string name_;
    std::uint64_t length_;
    std::string buffer_;
    std::size_t scanned_ = 0;       // bytes of the buffer already given as records
    std::size_t filled_ = 0;        // bytes of the buffer that hold file data
    std::uint64_t bufferStart_ = 0; // where the buffer's first byte stands in the file
    bool dataOver_ = false;         // the file's data ends at the buffer's end
    MessageRecord record_;
    std::uint64_t recordStart_ = 0;
    std::uint64_t recordLength_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace leavemsg::admin
