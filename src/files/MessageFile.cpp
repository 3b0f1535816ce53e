#include "files/MessageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

#include "files/FieldSyntax.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/RecordStream.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg::MessageFile {

namespace {

// Torn bytes are copied to the side file in pieces of this size.
constexpr std::size_t CopyChunkSize = 64 * 1024;

// Where the last append left the file: its size and modification time then,
// kept with the file itself. While both still hold, nothing has changed the
// file since, and it ends with that append's whole record.
constexpr const char* EndNoteName = "user.leavemsg.end";

struct EndNote {
    std::uint64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    friend bool operator==(const EndNote&, const EndNote&) = default;
};

EndNote endNoteOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

std::optional<EndNote> readEndNote(int descriptor) {
    std::array<char, 80> text{};
    const ssize_t length = ::fgetxattr(descriptor, EndNoteName, text.data(), text.size());
    if (length <= 0) return std::nullopt;  // none, or the file system keeps none
    EndNote note;
    const char* at = text.data();
    const char* const end = text.data() + length;
    auto [afterSize, sizeError] = std::from_chars(at, end, note.size);
    if (sizeError != std::errc() || afterSize == end || *afterSize != ' ') return std::nullopt;
    auto [afterSeconds, secondsError] = std::from_chars(afterSize + 1, end, note.seconds);
    if (secondsError != std::errc() || afterSeconds == end || *afterSeconds != ' ') return std::nullopt;
    auto [afterNanos, nanosError] = std::from_chars(afterSeconds + 1, end, note.nanoseconds);
    if (nanosError != std::errc() || afterNanos != end) return std::nullopt;
    return note;
}

// A note that cannot be kept only costs the next append a full reading.
void writeEndNote(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return;
    const EndNote note = endNoteOf(status);
    const std::string text = std::to_string(note.size) + ' ' + std::to_string(note.seconds) + ' ' +
                             std::to_string(note.nanoseconds);
    ::fsetxattr(descriptor, EndNoteName, text.data(), text.size(), 0);
}

// Writes all the bytes at the position; false with errno set on failure.
bool writeAllAt(int descriptor, const char* bytes, std::size_t length, off_t position) {
    return pwriteFully(descriptor, std::string_view(bytes, length), position);
}

// Reads exactly `length` bytes at the position; false with errno set on failure.
bool readAllAt(int descriptor, char* bytes, std::size_t length, off_t position) {
    const ssize_t got = preadFully(descriptor, bytes, length, position);
    if (got < 0) return false;
    if (static_cast<std::size_t>(got) < length) {
        errno = EIO;  // the file shrank under the lock
        return false;
    }
    return true;
}

// Whether the side file already ends with the bytes between `start` and
// `end` of the message file: an append killed after keeping them and before
// cutting them off. Compared piece by piece, so memory stays bounded.
bool alreadyKept(int descriptor, int side, off_t start, off_t end) {
    struct stat status {};
    if (::fstat(side, &status) != 0) return false;
    const off_t length = end - start;
    if (status.st_size < length) return false;
    const off_t sideStart = status.st_size - length;
    std::vector<char> ours(std::min<std::size_t>(CopyChunkSize, static_cast<std::size_t>(length)));
    std::vector<char> theirs(ours.size());
    for (off_t at = 0; at < length;) {
        const std::size_t piece = std::min<std::size_t>(ours.size(), static_cast<std::size_t>(length - at));
        if (!readAllAt(descriptor, ours.data(), piece, start + at) ||
            !readAllAt(side, theirs.data(), piece, sideStart + at) ||
            !std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(piece), theirs.begin())) {
            return false;
        }
        at += static_cast<off_t>(piece);
    }
    return true;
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
        side.emplace(openRegularFile(sidePath, O_RDWR | O_APPEND | O_CREAT, FileFailure::Reason::WriteFailed, 0600));
    } catch (const FileFailure& opening) {
        throw failure(opening.detail());
    }
    if (alreadyKept(descriptor, side->get(), start, end)) return;
    std::vector<char> chunk(std::min<std::size_t>(CopyChunkSize, static_cast<std::size_t>(end - start)));
    for (off_t at = start; at < end;) {
        const std::size_t length = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(end - at));
        if (!readAllAt(descriptor, chunk.data(), length, at)) throw failure(describeError(errno));
        if (!writeFully(side->get(), std::string_view(chunk.data(), length))) throw failure(describeError(errno));
        at += static_cast<off_t>(length);
    }
    if (::fsync(side->get()) != 0 || !flushFolderOf(sidePath)) throw failure(describeError(errno));
}

// Where the file's records and data end, read from its start.
RecordsEnd readRecordsEnd(int descriptor, const std::string& path, off_t size) {
    try {
        RecordStream records(descriptor, path, static_cast<std::uint64_t>(size));
        while (records.next() != nullptr) {
        }
        return records.end();
    } catch (const FileFailure& failure) {
        throw FileFailure(path, FileFailure::Reason::WriteFailed, failure.detail());
    }
}

}  // namespace

std::string recordBytes(const MessageRecord& record) {
    std::string bytes = FieldSyntax::fieldLine({record.sender, record.dateText, record.timeText});
    for (const std::string& line : record.lines) bytes += FieldSyntax::fieldLine({line});
    return bytes;
}

AppendRepair appendRecord(const MessageRecord& record, const std::string& path, WaitLimit waitLimit) {
    const std::string recordText = recordBytes(record);
    const LockedFile file(path, LockedFile::Purpose::Append, waitLimit);
    const int descriptor = file.descriptor();
    const auto failure = [&](int error) { return FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error); };

    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw failure(errno);
    const off_t size = status.st_size;
    AppendRepair repair;
    std::string bytes;
    off_t position = size;
    const std::optional<EndNote> note = readEndNote(descriptor);
    if (size > 0 && !(note && *note == endNoteOf(status))) {
        // Changed since the last append, or never noted: read it all.
        const RecordsEnd end = readRecordsEnd(descriptor, path, size);
        const auto dataEnd = static_cast<off_t>(end.dataEnd);
        position = static_cast<off_t>(end.wholeEnd);
        // A mark within the last bytes is written over, and what follows it,
        // never data, goes with it. Bytes after a mark further back would stay
        // hidden behind it, and a record after them with them.
        const bool markInWindow = dataEnd < size && size - dataEnd <= static_cast<off_t>(MarkSearchLength);
        const off_t keptEnd = dataEnd < size && !markInWindow ? size : dataEnd;
        if (dataEnd < size && !markInWindow) repair.hidingMark = end.dataEnd;
        if (position < keptEnd) {
            keepTornBytes(descriptor, path, position, keptEnd);
            if (::ftruncate(descriptor, position) != 0) {
                throw FileFailure(path, FileFailure::Reason::WriteFailed,
                                  "a torn message could not be cut back: " + describeError(errno));
            }
            repair.keptFrom = static_cast<std::uint64_t>(position);
            repair.keptLength = static_cast<std::uint64_t>(keptEnd - position);
        }
        bytes = end.closing;
        repair.closedLastRecord = !end.closing.empty();
    }
    bytes += recordText;
    const off_t sizeBefore = repair.keptBytes() ? position : size;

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
    writeEndNote(descriptor);
    return repair;
}

std::string describeRepair(const AppendRepair& repair, const std::string& path) {
    std::string text;
    if (repair.hidingMark) {
        text = path + ": an end-of-text mark (code 26) at byte " + std::to_string(*repair.hidingMark) +
               " hid every message after it; ";
    } else if (repair.keptBytes()) {
        text = path + ": a message cut short at its end; ";
    }
    if (repair.keptBytes()) {
        text += "its " + std::to_string(repair.keptLength) + " bytes from byte " + std::to_string(repair.keptFrom) +
                " were moved to " + tornTailPath(path) + " before the new message";
    }
    if (repair.closedLastRecord) {
        text += text.empty() ? path + ": " : "; ";
        text += "the last message's last field had no end and was closed before the new message";
    }
    return text;
}

LockedFile openForReading(const std::string& path, WaitLimit waitLimit) {
    return LockedFile(path, LockedFile::Purpose::Read, waitLimit);
}

std::optional<MessageRecord> readRecord(InputFile& file) {
    RecordScanner scanner;
    if (!readUnit(file, scanner)) return std::nullopt;  // no partial record
    return scanner.record();
}

RecordScan scanRecords(InputFile& file) {
    const std::uint64_t start = file.position();
    RecordScanner scanner;
    while (readUnit(file, scanner)) {
    }
    return scanner.recordsEnd(start);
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
    // Still under the lock, so no append can be putting a torn piece there
    // now, and no replacement can be writing a temporary copy: pieces and
    // copies left by a killed program go with the messages. A side file that
    // will not go is left: the messages themselves are gone.
    ::unlink(tornTailPath(path).c_str());
    removeStaleTemporaries(path);
}

}  // namespace leavemsg::MessageFile
