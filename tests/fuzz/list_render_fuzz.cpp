// Arbitrary bytes as MESSAGE.TXT for the owner's tool's list: its record
// scanner must find exactly the records the desk's reader finds, a scan of
// part of the data (as of a file still growing) must never give a record that
// the rest of the data changes, and every rendering of a record must be valid
// UTF-8 without control bytes, its JSON object valid JSON holding the same
// texts as the rendering for a person.
//
// Input: byte 0 says where the partial scan cuts the data (0-255 as a share
// of it); the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "admin/shared/MessageText.h"
#include "console/Utf8.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"
#include "files/RecordScanner.h"

using namespace leavemsg;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

struct ScannedRecord {
    MessageRecord record;
    std::size_t length;
};

// The records of the data, scanned from its start as the tool does.
std::vector<ScannedRecord> scanAll(std::string_view data, bool dataIsComplete) {
    std::vector<ScannedRecord> records;
    MessageRecord record;
    while (true) {
        const ScanOutcome outcome = scanRecord(data, dataIsComplete, record);
        if (outcome.kind != ScanOutcome::Kind::Whole) {
            require(!dataIsComplete || outcome.kind == ScanOutcome::Kind::NoRecord);
            return records;
        }
        require(outcome.length > 0 && outcome.length <= data.size());
        records.push_back({record, outcome.length});
        data.remove_prefix(outcome.length);
    }
}

std::vector<MessageRecord> deskRecords(const std::uint8_t* data, std::size_t size) {
    InputFile file(fuzzing::memoryFileOf(data, size), "MESSAGE.TXT");
    std::vector<MessageRecord> records;
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) records.push_back(*record);
    return records;
}

// Valid UTF-8 whose only control character is the line end.
void requireShowable(const std::string& text) {
    const std::optional<std::u32string> characters =
        decodeUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    require(characters.has_value());
    for (char32_t c : *characters) require(c == U'\n' || (c >= 32 && c != 127 && (c < 0x80 || c > 0x9F)));
}

std::string readable(const admin::MessageText& text, const std::string& stored) {
    std::string out;
    text.appendReadable(out, stored);
    return out;
}

void requireRenderingsAgree(const admin::MessageText& text, std::uint64_t number, const MessageRecord& record) {
    std::string forAPerson, oneLine, json;
    text.appendForAPerson(forAPerson, number, record);
    text.appendOneLine(oneLine, number, record);
    text.appendJson(json, number, record);
    requireShowable(forAPerson);
    requireShowable(oneLine);
    require(oneLine.find('\n') == oneLine.size() - 1);

    const nlohmann::json object = nlohmann::json::parse(json, nullptr, false);
    require(!object.is_discarded() && object.is_object());
    require(object.at("number") == number);
    require(object.at("sender") == readable(text, record.sender));
    require(object.at("date") == readable(text, record.dateText));
    require(object.at("time") == readable(text, record.timeText));
    const nlohmann::json& lines = object.at("lines");
    require(lines.is_array() && lines.size() == record.lines.size());
    for (std::size_t k = 0; k < record.lines.size(); ++k) require(lines[k] == readable(text, record.lines[k]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    const std::string_view bytes(reinterpret_cast<const char*>(file), fileSize);
    const std::string_view records = dataBeforeEndMark(bytes);

    const std::vector<ScannedRecord> scanned = scanAll(records, true);
    const std::vector<MessageRecord> desk = deskRecords(file, fileSize);
    require(scanned.size() == desk.size());
    for (std::size_t k = 0; k < desk.size(); ++k) require(scanned[k].record == desk[k]);

    // Part of the data, as a file still being written: each whole record is
    // the one the whole data holds at that place.
    const std::size_t cut = records.size() * data[0] / 255;
    const std::vector<ScannedRecord> partial = scanAll(records.substr(0, cut), false);
    require(partial.size() <= scanned.size());
    for (std::size_t k = 0; k < partial.size(); ++k) {
        require(partial[k].record == scanned[k].record && partial[k].length == scanned[k].length);
    }

    static const admin::MessageText text;
    for (std::size_t k = 0; k < scanned.size(); ++k) requireRenderingsAgree(text, k + 1, scanned[k].record);
    return 0;
}
