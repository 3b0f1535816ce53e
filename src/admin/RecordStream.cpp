#include "admin/RecordStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/FileFailure.h"

namespace leavemsg::admin {

namespace {

// Large enough that reading costs a few system calls per megabyte, small
// enough to stay in the cache.
constexpr std::size_t BlockSize = 256 * 1024;

}  // namespace

RecordStream::RecordStream(int descriptor, std::string name, std::uint64_t length)
    : descriptor_(descriptor), name_(std::move(name)), length_(length), buffer_(BlockSize, '\0') {}

bool RecordStream::readMore() {
    if (dataOver_) return false;
    // Keep only what is not yet given; a record longer than the buffer makes it grow.
    if (scanned_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + scanned_, filled_ - scanned_);
        bufferStart_ += scanned_;
        filled_ -= scanned_;
        scanned_ = 0;
    }
    if (filled_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);

    const std::uint64_t position = bufferStart_ + filled_;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_.size() - filled_, length_ > position ? length_ - position : 0));
    ssize_t count = 0;
    if (wanted > 0) {
        do {
            count = ::pread(descriptor_, buffer_.data() + filled_, wanted, static_cast<off_t>(position));
        } while (count < 0 && errno == EINTR);
        if (count < 0) throw FileFailure::fromErrno(name_, FileFailure::Reason::ReadFailed, errno);
    }
    if (count == 0) {
        dataOver_ = true;  // the length reached, or the file was cut shorter meanwhile
        return false;
    }
    // A code 26 ends the data: nothing after it is read.
    const std::string_view fresh(buffer_.data() + filled_, static_cast<std::size_t>(count));
    const std::size_t kept = dataBeforeEndMark(fresh).size();
    filled_ += kept;
    if (kept < fresh.size()) dataOver_ = true;
    return true;
}

const MessageRecord* RecordStream::next() {
    for (;;) {
        const std::string_view unscanned(buffer_.data() + scanned_, filled_ - scanned_);
        const ScanOutcome outcome = scanRecord(unscanned, dataOver_, record_);
        if (outcome.kind == ScanOutcome::Kind::Whole) {
            recordStart_ = bufferStart_ + scanned_;
            recordLength_ = outcome.length;
            scanned_ += outcome.length;
            ++count_;
            return &record_;
        }
        if (outcome.kind == ScanOutcome::Kind::NoRecord) return nullptr;
        if (!readMore()) dataOver_ = true;  // scan once more with the data known complete
    }
}

}  // namespace leavemsg::admin
