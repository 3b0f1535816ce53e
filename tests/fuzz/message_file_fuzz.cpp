// Arbitrary bytes as MESSAGE.TXT.
//
// Read record by record until the data ends: every record read that holds no
// double quote must also survive being written again and read back.
//
// Appended to: the bytes are written as MESSAGE.TXT and one record is
// appended, which first cuts off a torn message at the end and keeps it in
// MESSAGE.TXT.torn. Afterwards the file ends on whole records, the last of
// them the new one; the bytes kept in the file and those in the side file are,
// one after the other, exactly the data the file held (only what followed a
// code 26 near the end, never data, may be gone); and no whole record of the
// old data is lost but the one cut off, if any.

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

using namespace leavemsg;

namespace {

constexpr char EndOfTextMark = 26;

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

void checkAppendAfter(std::string_view old) {
    const fuzzing::FuzzFolder& folder = fuzzing::fuzzFolder();
    folder.write("MESSAGE.TXT", old);
    folder.remove("MESSAGE.TXT.torn");
    MessageFile::appendRecord(appendedRecord(), folder.file("MESSAGE.TXT"));

    const std::string now = folder.read("MESSAGE.TXT");
    const std::string side = folder.read("MESSAGE.TXT.torn");
    const std::string record = MessageFile::recordBytes(appendedRecord());
    if (now.size() < record.size() || now.compare(now.size() - record.size(), record.size(), record) != 0) std::abort();
    const std::string_view kept = std::string_view(now).substr(0, now.size() - record.size());

    // Kept and cut off together are the old bytes up to where the new record
    // went: the end, or a code 26 near it.
    const std::size_t accounted = kept.size() + side.size();
    if (accounted > old.size() || old.substr(0, kept.size()) != kept || old.substr(kept.size(), side.size()) != side) {
        std::abort();
    }
    if (accounted < old.size() && old[accounted] != EndOfTextMark) std::abort();

    const std::vector<MessageRecord> before = recordsOf(old);
    const std::vector<MessageRecord> keptRecords = recordsOf(kept);
    const std::vector<MessageRecord> after = recordsOf(now);
    if (kept.find(EndOfTextMark) != std::string_view::npos) {
        // The data ended before the new record; nothing was cut.
        if (!side.empty() || after != before) std::abort();
        return;
    }
    // Only the record cut off, if any, is missing; the new one comes last.
    if (keptRecords.size() > before.size() || keptRecords.size() + (side.empty() ? 0 : 1) < before.size()) std::abort();
    if (!std::equal(keptRecords.begin(), keptRecords.end(), before.begin())) std::abort();
    std::vector<MessageRecord> expected = keptRecords;
    expected.push_back(appendedRecord());
    if (after != expected) std::abort();
    InputFile file(folder.file("MESSAGE.TXT"));
    if (MessageFile::scanRecords(file).torn()) std::abort();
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
