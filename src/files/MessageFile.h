#pragma once

#include <optional>
#include <string>

#include "files/InputFile.h"
#include "files/MessageRecord.h"

namespace leavemsg {

namespace MessageFile {

// The bytes of one record: eight CR LF lines of quoted fields.
std::string recordBytes(const MessageRecord& record);

// Appends one record to the file, creating it (mode 0600) when missing. A byte
// of code 26 within the file's last 128 bytes is written over. The record goes
// out in one write and is flushed to the disk before this returns; a failed
// write cuts the file back to where the record began. Throws FileFailure.
void appendRecord(const MessageRecord& record, const std::string& path = "MESSAGE.TXT");

// The next record (ten fields), or nullopt when the data ends before or inside
// a record. Throws FileFailure when a read fails.
std::optional<MessageRecord> readRecord(InputFile& file);

// Removes the file. Throws FileFailure: NotFound when it does not exist,
// DeleteFailed when it cannot be removed.
void deleteAllMessages(const std::string& path = "MESSAGE.TXT");

}  // namespace MessageFile

}  // namespace leavemsg
