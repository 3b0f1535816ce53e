#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "files/FileNames.h"
#include "files/InputFile.h"
#include "files/LockedFile.h"
#include "files/MessageRecord.h"

namespace leavemsg {

// MESSAGE.TXT: the records, appended, read and deleted. Every operation holds
// the file's lock (LockedFile) while it works: a shared one to read, the
// exclusive one to append or delete, so that the desk and the owner's tool
// never see each other's half-done work. By default they wait for the lock as
// long as it takes; a wait limit makes them fail with FileFailure (Busy) instead.
namespace MessageFile {

// An append writes its record over a code 26 (the end-of-text mark) that lies
// this close to the end of the file; a mark further back stays and keeps ending
// the file's data.
inline constexpr std::size_t MarkSearchLength = 128;

using WaitLimit = LockedFile::WaitLimit;

// The bytes of one record: eight CR LF lines of quoted fields.
std::string recordBytes(const MessageRecord& record);

// Appends one record to the file, creating it (mode 0600, the folder flushed)
// when missing. A byte of code 26 within the file's last 128 bytes is written
// over. A torn message at the end (a record cut short, e.g. by a crash in the
// middle of an append) is first copied to the side file MESSAGE.TXT.torn
// (mode 0600, flushed) and cut off, so that the new record does not become
// part of it. The record goes out in one write and is flushed to the disk
// before this returns; a failed write cuts the file back to where the record
// began. Throws FileFailure.
void appendRecord(const MessageRecord& record, const std::string& path = MessageFileName,
                  WaitLimit waitLimit = std::nullopt);

// The file open for reading under the shared lock, e.g.
//   InputFile file(MessageFile::openForReading());
// The lock lasts as long as the InputFile. Throws FileFailure: NotFound,
// ReadFailed, Busy.
LockedFile openForReading(const std::string& path = MessageFileName, WaitLimit waitLimit = std::nullopt);

// The next record (ten fields), or nullopt when the data ends before or inside
// a record. Throws FileFailure when a read fails.
std::optional<MessageRecord> readRecord(InputFile& file);

// Where the whole records of a file's data end.
struct RecordScan {
    std::uint64_t wholeRecords = 0;
    // The end of the last whole record, or of the blanks after it: where the
    // next record may go without changing how any byte before it reads.
    std::uint64_t wholeEnd = 0;
    // Where the data ends: the physical end, or the first byte of code 26.
    std::uint64_t dataEnd = 0;

    // A record cut short (or one whose last field has no end, which bytes
    // written after it would lengthen) lies between wholeEnd and dataEnd.
    bool torn() const { return wholeEnd < dataEnd; }
};
// Reads the file from where it stands to the end of its data. Throws
// FileFailure when a read fails.
RecordScan scanRecords(InputFile& file);

// The side file that keeps the torn messages cut off the file at `path`.
std::string tornTailPath(const std::string& path = MessageFileName);

// Whether a record could be appended now, checked without changing anything:
// the file opens as an append opens it, or, when it is missing, its folder
// lets a new file be made. Throws FileFailure (WriteFailed) with the reason.
void checkAppendable(const std::string& path = MessageFileName);

// Removes the file, under the exclusive lock, and with it MESSAGE.TXT.torn:
// deleting all messages deletes the pieces of torn ones too. Throws
// FileFailure: NotFound when the message file does not exist, Busy,
// DeleteFailed when it cannot be removed (or is no regular file).
void deleteAllMessages(const std::string& path = MessageFileName, WaitLimit waitLimit = std::nullopt);

}  // namespace MessageFile

}  // namespace leavemsg
