// Arbitrary bytes as MESSAGE.TXT.
//
// Read record by record until the data ends: every record read that holds no
// double quote must also survive being written again and read back.
//
// Appended to: the bytes are written as MESSAGE.TXT and one record is
// appended, which first closes a last record whose last field has no end, or
// cuts off what no reader shows (a record cut short, bytes after a code 26
// further back than the last 128 bytes) and keeps it in MESSAGE.TXT.torn.
// Afterwards a reader shows every message it showed before, in its place, and
// the new one last; the bytes kept in the file, what closed its last record,
// and those in the side file are, one after the other, the old bytes (only what
// followed a code 26 near the end, never data, may be gone); and the file ends
// on a whole, closed record. A second append, which finds the file's end from
// the first one's note, gives the same bytes as one to a copy without the note.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "files/RecordScanner.h"

using namespace leavemsg;

namespace {

bool holdsNoQuote(const MessageRecord& record) {
    auto clean = [](const std::string& text) { return text.find('"') == std::string::npos; };
    if (!clean(record.sender) || !clean(record.dateText) || !clean(record.timeText)) return false;
    for (const std::string& line : record.lines) {
        if (!clean(line)) return false;
    }
    return true;
}

std::vector<MessageRecord> recordsOf(std::string_view bytes) {
    InputFile file(fuzzing::memoryFileOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "bytes");
    std::vector<MessageRecord> records;
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(std::move(*record));
    return records;
}

void checkRoundTrip(const MessageRecord& record) {
    const std::string bytes = MessageFile::recordBytes(record);
    const std::vector<MessageRecord> readBack = recordsOf(bytes);
    if (readBack.size() != 1 || readBack.front() != record) std::abort();
}

MessageRecord appendedRecord() {
    MessageRecord record;
    record.sender = "Fuzz desk       ";
    record.dateText = "01/02/03";
    record.timeText = "0405";
    record.lines[0] = std::string("Appended after whatever was there") + std::string(34, ' ');
    return record;
}

bool isClosing(std::string_view bytes) {
    return bytes.empty() || bytes == "\"\r\n" || bytes == "\r\n" || bytes == "\r\r\n";
}

void checkAppendAfter(std::string_view old) {
    const fuzzing::FuzzFolder& folder = fuzzing::fuzzFolder();
    // New files, as an editor makes them: a note of an earlier run's end goes with the old ones.
    folder.remove("MESSAGE.TXT");
    folder.remove("COPY.TXT");
    folder.write("MESSAGE.TXT", old);
    folder.remove("MESSAGE.TXT.torn");
    folder.remove("COPY.TXT.torn");
    MessageFile::appendRecord(appendedRecord(), folder.file("MESSAGE.TXT"));

    const std::string now = folder.read("MESSAGE.TXT");
    const std::string side = folder.read("MESSAGE.TXT.torn");
    const std::string record = MessageFile::recordBytes(appendedRecord());
    if (now.size() < record.size() || now.compare(now.size() - record.size(), record.size(), record) != 0) std::abort();

    // Every message a reader showed is still there, in its place, and the new one comes last.
    const std::vector<MessageRecord> before = recordsOf(old);
    std::vector<MessageRecord> expected = before;
    expected.push_back(appendedRecord());
    if (recordsOf(now) != expected) std::abort();

    // In front of the record: a part of the old bytes, then what closed their
    // last record. The side file holds the old bytes right after that part,
    // and after them comes the old end, or a code 26 near it.
    const std::string_view front = std::string_view(now).substr(0, now.size() - record.size());
    std::size_t kept = 0;
    while (kept < front.size() && kept < old.size() && front[kept] == old[kept]) ++kept;
    bool placed = false;
    for (std::size_t length = std::min<std::size_t>(kept, front.size()) + 1; length-- > 0 && !placed;) {
        if (!isClosing(front.substr(length))) continue;
        const std::size_t accounted = length + side.size();
        if (accounted > old.size() || old.substr(length, side.size()) != side) continue;
        const bool atTheEnd = accounted == old.size() ||
                              (old[accounted] == EndOfTextMark && old.size() - accounted <= MarkSearchLength);
        if (!atTheEnd) continue;
        // The side file holds nothing a reader showed.
        if (recordsOf(old.substr(0, length)).size() != before.size()) std::abort();
        placed = true;
    }
    if (!placed) std::abort();
    InputFile file(folder.file("MESSAGE.TXT"));
    const MessageFile::RecordScan scan = MessageFile::scanRecords(file);
    if (scan.torn() || !scan.closing.empty()) std::abort();

    // The next append finds the end where this one left it, without reading
    // the file; the same append to a copy that has no note of its end reads
    // it all. Both must give the same bytes.
    MessageFile::appendRecord(appendedRecord(), folder.file("MESSAGE.TXT"));
    folder.write("COPY.TXT", now);
    MessageFile::appendRecord(appendedRecord(), folder.file("COPY.TXT"));
    if (folder.read("MESSAGE.TXT") != folder.read("COPY.TXT")) std::abort();
    if (folder.read("MESSAGE.TXT.torn") != side || !folder.read("COPY.TXT.torn").empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputFile file(fuzzing::memoryFileOf(data, size), "MESSAGE.TXT");
    // Each record takes at least one byte, so the loop ends.
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) {
        if (holdsNoQuote(*record)) checkRoundTrip(*record);
    }
    checkAppendAfter({reinterpret_cast<const char*>(data), size});
    return 0;
}
