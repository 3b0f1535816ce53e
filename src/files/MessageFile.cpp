#include "files/MessageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "files/FieldSyntax.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"

namespace leavemsg::MessageFile {

namespace {

constexpr unsigned char EndOfTextMark = 26;
// Only a mark this close to the end is written over; one further back stays
// and keeps ending the file's data.
constexpr off_t MarkSearchLength = 128;

// Where the next record goes in a file of `size` bytes: the first code 26
// within its last 128 bytes, or else the end. Returns -1 with errno set when
// the file cannot be read.
off_t writePosition(int descriptor, off_t size) {
    const off_t tailStart = std::max<off_t>(0, size - MarkSearchLength);
    std::array<unsigned char, MarkSearchLength> tail{};
    off_t tailLength = 0;
    while (tailStart + tailLength < size) {
        const ssize_t count = ::pread(descriptor, tail.data() + tailLength,
                                      static_cast<std::size_t>(size - tailStart - tailLength), tailStart + tailLength);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return -1;
        if (count == 0) break;  // the file shrank meanwhile
        tailLength += count;
    }
    const auto mark = std::find(tail.begin(), tail.begin() + tailLength, EndOfTextMark);
    return tailStart + (mark - tail.begin());
}

// Writes all the bytes at the position; false with errno set on failure.
bool writeAllAt(int descriptor, const std::string& bytes, off_t position) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::pwrite(descriptor, bytes.data() + written, bytes.size() - written,
                                       position + static_cast<off_t>(written));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            errno = ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::string recordBytes(const MessageRecord& record) {
    std::string bytes = FieldSyntax::fieldLine({record.sender, record.dateText, record.timeText});
    for (const std::string& line : record.lines) bytes += FieldSyntax::fieldLine({line});
    return bytes;
}

void appendRecord(const MessageRecord& record, const std::string& path) {
    const std::string bytes = recordBytes(record);
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (file.get() < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);

    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    const off_t sizeBefore = status.st_size;
    const off_t position = writePosition(file.get(), sizeBefore);
    if (position < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);

    const off_t recordEnd = position + static_cast<off_t>(bytes.size());
    // Bytes after an old mark were never data; cut them off so they cannot
    // turn into fields after the new record.
    const bool written = writeAllAt(file.get(), bytes, position) &&
                         (sizeBefore <= recordEnd || ::ftruncate(file.get(), recordEnd) == 0) &&
                         ::fsync(file.get()) == 0;
    if (!written) {
        const int error = errno;
        // A record is whole in the file or not there at all. Some files
        // (a device such as /dev/full) cannot be cut; there is nothing to undo.
        [[maybe_unused]] const int ignored = ::ftruncate(file.get(), position);
        throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error);
    }
}

std::optional<MessageRecord> readRecord(InputFile& file) {
    MessageRecord record;
    std::array<std::string*, 3 + MessageLineCount> places{&record.sender, &record.dateText, &record.timeText};
    for (int line = 0; line < MessageLineCount; ++line) places[3 + line] = &record.lines[line];
    for (std::string* place : places) {
        std::optional<std::string> field = FieldSyntax::readField(file);
        if (!field) return std::nullopt;  // no partial record
        *place = std::move(*field);
    }
    return record;
}

void deleteAllMessages(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        const int error = errno;
        throw FileFailure::fromErrno(
            path, error == ENOENT ? FileFailure::Reason::NotFound : FileFailure::Reason::DeleteFailed, error);
    }
}

}  // namespace leavemsg::MessageFile
