/*
 * Hands out one record per call by reading fixed-size blocks at explicit offsets and feeding them
 * to the scanner, which keeps its state between blocks, so a record may span several. The scanner
 * counts from the first byte it was given, so from_ is added to turn its positions into file
 * offsets.
 */
#include "files/RecordStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/FileFailure.h"
#include "files/RegularFile.h"

namespace leavemsg {

namespace {

// Large enough that reading costs a few system calls per megabyte, small
// enough to stay in the cache.
constexpr std::size_t BlockSize = 256 * 1024;

}  // namespace

RecordStream::RecordStream(int descriptor, std::string name, std::uint64_t length, std::uint64_t from)
    : descriptor_(descriptor), name_(std::move(name)), length_(length), from_(from), buffer_(BlockSize, '\0'),
      readTo_(from) {}

bool RecordStream::readMore() {
    if (dataOver_) return false;
    // With from_ 0 and length_ 600000 the reads ask for 262144, 262144 and 75712 bytes. A readTo_
    // at or past length_ gives 0 instead of an unsigned wrap.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), length_ > readTo_ ? length_ - readTo_ : 0));
    ssize_t count = 0;
    if (wanted > 0) {
        count = preadFully(descriptor_, buffer_.data(), wanted, static_cast<off_t>(readTo_));
        if (count < 0) throw FileFailure::fromErrno(name_, FileFailure::Reason::ReadFailed, errno);
    }
    if (count == 0) {
        dataOver_ = true;  // the length reached, or the file was cut shorter meanwhile
        return false;
    }
    readTo_ += static_cast<std::uint64_t>(count);
    fed_ = 0;
    filled_ = static_cast<std::size_t>(count);
    return true;
}

const MessageRecord* RecordStream::next() {
    if (finished_) return nullptr;
    for (;;) {
        // Bytes left over after a record stay in the buffer for the next call; a new block
        // overwrites them only once all are fed.
        if (fed_ == filled_ && !readMore()) break;
        const RecordScanner::Step step = scanner_.feed(std::string_view(buffer_).substr(fed_, filled_ - fed_));
        fed_ += step.taken;
        if (step.unitEnded) {
            recordStart_ = from_ + scanner_.unitStart();
            recordLength_ = scanner_.unitEnd() - scanner_.unitStart();
            ++count_;
            return &scanner_.record();
        }
        if (step.dataEnded) {
            dataOver_ = true;
            break;
        }
    }
    // Set before finish(), so a last record closed by the end of the data is given once and the
    // call after it returns nullptr.
    finished_ = true;
    if (!scanner_.finish()) return nullptr;
    recordStart_ = from_ + scanner_.unitStart();
    recordLength_ = scanner_.unitEnd() - scanner_.unitStart();
    ++count_;
    return &scanner_.record();
}

RecordsEnd RecordStream::end() const {
    return scanner_.recordsEnd(from_);
}

}  // namespace leavemsg
