#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "files/FileNames.h"
#include "files/InputFile.h"
#include "files/LockedFile.h"
#include "files/MessageRecord.h"
#include "files/RecordScanner.h"

namespace leavemsg {

// MESSAGE.TXT: the records, appended, read and deleted. Every operation holds
// the file's lock (LockedFile) while it works: a shared one to read, the
// exclusive one to append or delete, so that the desk and the owner's tool
// never see each other's half-done work. By default they wait for the lock as
// long as it takes; a wait limit makes them fail with FileFailure (Busy) instead.
namespace MessageFile {

// An append writes its record over a code 26 (the end-of-text mark) that lies
// this close to the end of the file (RecordScanner.h holds the number).
using leavemsg::MarkSearchLength;

using WaitLimit = LockedFile::WaitLimit;

// The bytes of one record: eight CR LF lines of quoted fields.
std::string recordBytes(const MessageRecord& record);

// What an append had to set right before its record went in, for the journal.
struct AppendRepair {
    // Bytes no reader showed as a message, moved to MESSAGE.TXT.torn and cut
    // off: a record cut short, and whatever followed an end mark further back
    // than the last 128 bytes (readers stop at the mark, so a record written
    // after it would never be seen).
    std::uint64_t keptFrom = 0;
    std::uint64_t keptLength = 0;
    // Where such a mark stood, when there was one.
    std::optional<std::uint64_t> hidingMark;
    // The last record's last field ran to the end of the data: it was closed
    // (its quote and line end written) so that it stays the message readers show.
    bool closedLastRecord = false;

    bool keptBytes() const { return keptLength > 0; }
};

// What the repair did, in a sentence for the journal naming the file at
// `path`; empty when nothing needed setting right.
std::string describeRepair(const AppendRepair& repair, const std::string& path = MessageFileName);

// Appends one record to the file, creating it (mode 0600, the folder flushed)
// when missing. A byte of code 26 within the file's last 128 bytes is written
// over. The new record goes where every reader will see it as the next
// message, and nothing a reader shows as a message changes:
//   - a last record whose fields have all begun but whose last field has no
//     end is closed first (see RecordScanner::closing);
//   - a record cut short (a crash in the middle of an append), and any bytes
//     after an end mark further back than the last 128 bytes, are copied to
//     the side file MESSAGE.TXT.torn (mode 0600, flushed; once, even if an
//     earlier append was killed after copying them) and cut off.
// The record goes out in one write and is flushed to the disk before this
// returns; a failed write cuts the file back to where the record began.
//
// The file's end is found from where the last append left it (kept with the
// file, as an extended attribute, while nothing else changed it), so an
// append costs the same at any size; otherwise the whole file is read.
// Throws FileFailure.
AppendRepair appendRecord(const MessageRecord& record, const std::string& path = MessageFileName,
                          WaitLimit waitLimit = std::nullopt);

// The file open for reading under the shared lock, e.g.
//   InputFile file(MessageFile::openForReading());
// The lock lasts as long as the InputFile. Throws FileFailure: NotFound,
// ReadFailed, Busy.
LockedFile openForReading(const std::string& path = MessageFileName, WaitLimit waitLimit = std::nullopt);

// The next record (ten fields), or nullopt when the data ends before or inside
// a record. Throws FileFailure when a read fails.
std::optional<MessageRecord> readRecord(InputFile& file);

// Where the whole records of a file's data end (RecordScanner.h).
using RecordScan = RecordsEnd;
// Reads the file from where it stands to the end of its data. Throws
// FileFailure when a read fails.
RecordScan scanRecords(InputFile& file);

// The side file that keeps the torn messages cut off the file at `path`.
std::string tornTailPath(const std::string& path = MessageFileName);

// Whether a record could be appended now, checked without changing anything:
// the file opens as an append opens it, or, when it is missing, its folder
// lets a new file be made. Throws FileFailure (WriteFailed) with the reason.
void checkAppendable(const std::string& path = MessageFileName);

// Removes the file, under the exclusive lock, and with it MESSAGE.TXT.torn
// and any copy a killed replacement left (MESSAGE.TXT.XXXXXX): deleting all
// messages deletes the pieces of torn ones and every copy too. Throws
// FileFailure: NotFound when the message file does not exist, Busy,
// DeleteFailed when it cannot be removed (or is no regular file).
void deleteAllMessages(const std::string& path = MessageFileName, WaitLimit waitLimit = std::nullopt);

}  // namespace MessageFile

}  // namespace leavemsg
