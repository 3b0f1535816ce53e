#include "files/InputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileFailure.h"
#include "files/RecordScanner.h"
#include "files/RegularFile.h"
#include "files/SecretText.h"

namespace leavemsg {

namespace {

constexpr std::size_t ReadChunkSize = 4096;

}  // namespace

InputFile::InputFile(std::string path)
    : path_(std::move(path)),
      descriptor_(openRegularFile(path_, O_RDONLY, FileFailure::Reason::ReadFailed).release()) {
    buffer_.reserve(ReadChunkSize);
}

InputFile::InputFile(int descriptor, std::string name) : path_(std::move(name)), descriptor_(descriptor) {
    buffer_.reserve(ReadChunkSize);
}

InputFile::InputFile(LockedFile&& file) : InputFile(file.release().release(), file.path()) {}

InputFile::~InputFile() {
    wipeBuffer(buffer_);  // it may hold a password read from PW.TXT
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Reads the next chunk; false when the file has no more bytes.
bool InputFile::fill() {
    bufferStart_ += buffer_.size();
    buffer_.resize(ReadChunkSize);
    const ssize_t count = readFully(descriptor_, buffer_.data(), buffer_.size());
    if (count < 0) {
        const int error = errno;
        buffer_.clear();
        position_ = 0;
        throw FileFailure::fromErrno(path_, FileFailure::Reason::ReadFailed, error);
    }
    buffer_.resize(static_cast<std::size_t>(count));
    position_ = 0;
    return count > 0;
}

int InputFile::peek() {
    if (atEnd_) return End;
    if (position_ == buffer_.size() && !fill()) {
        atEnd_ = true;
        return End;
    }
    const unsigned char byte = buffer_[position_];
    if (byte == EndOfTextMark) {
        atEnd_ = true;  // nothing after the mark is data
        return End;
    }
    return byte;
}

int InputFile::get() {
    const int byte = peek();
    if (byte != End) ++position_;
    return byte;
}

}  // namespace leavemsg

namespace leavemsg {

std::string_view InputFile::buffered() {
    if (peek() == End) return {};
    const std::string_view ahead(reinterpret_cast<const char*>(buffer_.data()) + position_, buffer_.size() - position_);
    return dataBeforeEndMark(ahead);  // not empty: peek saw no mark first
}

}  // namespace leavemsg
