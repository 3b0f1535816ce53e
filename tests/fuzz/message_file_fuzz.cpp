// Arbitrary bytes read as MESSAGE.TXT, record by record, until the data ends.
// Every record read that holds no double quote must also survive being
// written again and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "FuzzInput.h"
#include "files/InputFile.h"
#include "files/MessageFile.h"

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

void checkRoundTrip(const MessageRecord& record) {
    const std::string bytes = MessageFile::recordBytes(record);
    InputFile again(fuzzing::memoryFileOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                    "round trip");
    const std::optional<MessageRecord> readBack = MessageFile::readRecord(again);
    if (!readBack || *readBack != record) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputFile file(fuzzing::memoryFileOf(data, size), "MESSAGE.TXT");
    // Each record takes at least one byte, so the loop ends.
    while (std::optional<MessageRecord> record = MessageFile::readRecord(file)) {
        if (holdsNoQuote(*record)) checkRoundTrip(*record);
    }
    return 0;
}
