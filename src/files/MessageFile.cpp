#include "files/MessageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "files/FieldSyntax.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/RegularFile.h"

namespace leavemsg::MessageFile {

namespace {

constexpr int FieldsPerRecord = 3 + MessageLineCount;
constexpr unsigned char EndOfTextMark = 26;
// Torn bytes are copied to the side file in pieces of this size.
constexpr std::size_t CopyChunkSize = 64 * 1024;

// Where the next record goes in a file of `size` bytes: the first code 26
// within its last 128 bytes, or else the end. Returns -1 with errno set when
// the file cannot be read.
off_t writePosition(int descriptor, off_t size) {
    const off_t tailStart = std::max<off_t>(0, size - static_cast<off_t>(MarkSearchLength));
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
bool writeAllAt(int descriptor, const char* bytes, std::size_t length, off_t position) {
    std::size_t written = 0;
    while (written < length) {
        const ssize_t count =
            ::pwrite(descriptor, bytes + written, length - written, position + static_cast<off_t>(written));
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

// Reads exactly `length` bytes at the position; false with errno set on failure.
bool readAllAt(int descriptor, char* bytes, std::size_t length, off_t position) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t count = ::pread(descriptor, bytes + got, length - got, position + static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) {
            errno = EIO;  // the file shrank under the lock
            return false;
        }
        got += static_cast<std::size_t>(count);
    }
    return true;
}

// Where the whole records of the open file end, or nullopt when its data
// ends at a code 26 before `writeAt`: what follows that mark was never read
// as data and stays as it is.
std::optional<off_t> wholeRecordsEnd(int descriptor, const std::string& path, off_t writeAt) {
    if (writeAt == 0) return 0;
    // A second descriptor of the same open file, to read from the start; the
    // lock stays with the first.
    if (::lseek(descriptor, 0, SEEK_SET) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    const int reader = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (reader < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    InputFile file(reader, path);
    const RecordScan scan = scanRecords(file);
    if (static_cast<off_t>(scan.dataEnd) < writeAt) return std::nullopt;
    return static_cast<off_t>(scan.wholeEnd);
}

// Appends the bytes between `start` and `end` of the open file to the side
// file, flushed, before they are cut off.
void keepTornBytes(int descriptor, const std::string& path, off_t start, off_t end) {
    const std::string sidePath = tornTailPath(path);
    const auto failure = [&](const std::string& reason) {
        return FileFailure(path, FileFailure::Reason::WriteFailed,
                           "a torn message could not be kept in " + sidePath + ": " + reason);
    };
    std::optional<FileDescriptor> side;
    try {
        side.emplace(openRegularFile(sidePath, O_WRONLY | O_APPEND | O_CREAT, FileFailure::Reason::WriteFailed, 0600));
    } catch (const FileFailure& opening) {
        throw failure(opening.detail());
    }
    std::vector<char> chunk(std::min<std::size_t>(CopyChunkSize, static_cast<std::size_t>(end - start)));
    for (off_t at = start; at < end;) {
        const std::size_t length = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(end - at));
        if (!readAllAt(descriptor, chunk.data(), length, at)) throw failure(describeError(errno));
        std::size_t written = 0;
        while (written < length) {
            const ssize_t count = ::write(side->get(), chunk.data() + written, length - written);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw failure(describeError(errno));
            written += static_cast<std::size_t>(count);
        }
        at += static_cast<off_t>(length);
    }
    if (::fsync(side->get()) != 0 || !flushFolderOf(sidePath)) throw failure(describeError(errno));
}

}  // namespace

std::string recordBytes(const MessageRecord& record) {
    std::string bytes = FieldSyntax::fieldLine({record.sender, record.dateText, record.timeText});
    for (const std::string& line : record.lines) bytes += FieldSyntax::fieldLine({line});
    return bytes;
}

void appendRecord(const MessageRecord& record, const std::string& path, WaitLimit waitLimit) {
    const std::string bytes = recordBytes(record);
    const LockedFile file(path, LockedFile::Purpose::Append, waitLimit);
    const int descriptor = file.descriptor();
    const auto failure = [&](int error) { return FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error); };

    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw failure(errno);
    off_t sizeBefore = status.st_size;
    off_t position = writePosition(descriptor, sizeBefore);
    if (position < 0) throw failure(errno);

    // The new record must start where a record may start. Bytes of a record
    // cut short would take its first fields as theirs and shift every record
    // after it, so they go to the side file and off the end of this one.
    const std::optional<off_t> wholeEnd = wholeRecordsEnd(descriptor, path, position);
    if (wholeEnd && *wholeEnd < position) {
        keepTornBytes(descriptor, path, *wholeEnd, position);
        if (::ftruncate(descriptor, *wholeEnd) != 0) {
            throw FileFailure(path, FileFailure::Reason::WriteFailed,
                              "a torn message could not be cut back: " + describeError(errno));
        }
        sizeBefore = position = *wholeEnd;
    }

    const off_t recordEnd = position + static_cast<off_t>(bytes.size());
    // Bytes after an old mark were never data; cut them off so they cannot
    // turn into fields after the new record.
    const bool written = writeAllAt(descriptor, bytes.data(), bytes.size(), position) &&
                         (sizeBefore <= recordEnd || ::ftruncate(descriptor, recordEnd) == 0) &&
                         ::fsync(descriptor) == 0;
    if (!written) {
        const int error = errno;
        // A record is whole in the file or not there at all. Should the cut
        // fail too, the file ends in a torn message, which the next append
        // cuts off; the report must say that part of it is there.
        if (::ftruncate(descriptor, position) != 0) {
            throw FileFailure(path, FileFailure::Reason::WriteFailed,
                              describeError(error) + ", and the part of the message written could not be cut back: " +
                                  describeError(errno));
        }
        throw failure(error);
    }
}

LockedFile openForReading(const std::string& path, WaitLimit waitLimit) {
    return LockedFile(path, LockedFile::Purpose::Read, waitLimit);
}

std::optional<MessageRecord> readRecord(InputFile& file) {
    MessageRecord record;
    std::array<std::string*, FieldsPerRecord> places{&record.sender, &record.dateText, &record.timeText};
    for (int line = 0; line < MessageLineCount; ++line) places[3 + line] = &record.lines[line];
    for (std::string* place : places) {
        std::optional<std::string> field = FieldSyntax::readField(file);
        if (!field) return std::nullopt;  // no partial record
        *place = std::move(*field);
    }
    return record;
}

RecordScan scanRecords(InputFile& file) {
    RecordScan scan;
    scan.wholeEnd = file.position();
    for (;;) {
        int fields = 0;
        bool lastClosed = false;
        while (fields < FieldsPerRecord) {
            const std::optional<FieldSyntax::FieldReading> field = FieldSyntax::readFieldAndEnd(file);
            if (!field) break;
            ++fields;
            lastClosed = field->closed;
        }
        if (fields == FieldsPerRecord && lastClosed) {
            ++scan.wholeRecords;
            scan.wholeEnd = file.position();
            continue;
        }
        // The data is over: nothing, or blanks, after the last whole record,
        // or a torn one.
        scan.dataEnd = file.position();
        if (fields == 0) scan.wholeEnd = scan.dataEnd;
        return scan;
    }
}

std::string tornTailPath(const std::string& path) { return path + TornTailSuffix; }

void deleteAllMessages(const std::string& path, WaitLimit waitLimit) {
    std::optional<LockedFile> file;
    try {
        file.emplace(path, LockedFile::Purpose::Replace, waitLimit);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound || failure.reason() == FileFailure::Reason::Busy) throw;
        throw FileFailure(path, FileFailure::Reason::DeleteFailed, failure.detail());
    }
    file->remove();
    // Still under the lock, so no append can be putting a torn piece there now.
    // A side file that will not go is left: the messages themselves are gone.
    ::unlink(tornTailPath(path).c_str());
}

}  // namespace leavemsg::MessageFile
