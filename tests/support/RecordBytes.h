#pragma once
// Message records as the desk writes them, written out by hand from the message
// file's design (never by the code under test). This is the one home of these
// builders: a test file uses them instead of padding fields itself.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/MessageRecord.h"

namespace leavemsg::testing {

// The desk stores a field it was given padded with blanks to its length, and an
// empty one empty.
inline constexpr std::size_t SenderLength = 16;
inline constexpr std::size_t LineLength = 67;

inline std::string deskField(std::string_view text, std::size_t length) {
    std::string field(text);
    if (!field.empty() && field.size() < length) field.append(length - field.size(), ' ');
    return field;
}

// The record the desk's form makes of a sender, the date and time texts and up
// to seven lines (those not given are empty).
inline MessageRecord deskRecord(std::string_view sender, std::string_view date, std::string_view time,
                                const std::vector<std::string>& lines = {}) {
    MessageRecord record;
    record.sender = deskField(sender, SenderLength);
    record.dateText = date;
    record.timeText = time;
    for (std::size_t line = 0; line < lines.size() && line < record.lines.size(); ++line) {
        record.lines[line] = deskField(lines[line], LineLength);
    }
    return record;
}

// The bytes of that record in MESSAGE.TXT: each field in double quotes, the
// sender, date and time on the first line, then one line each, every line
// ended by CR LF.
inline std::string messageRecord(std::string_view sender, std::string_view date, std::string_view time,
                                 const std::vector<std::string>& lines = {}) {
    const MessageRecord record = deskRecord(sender, date, time, lines);
    std::string bytes = "\"" + record.sender + "\",\"" + record.dateText + "\",\"" + record.timeText + "\"\r\n";
    for (const std::string& line : record.lines) bytes += "\"" + line + "\"\r\n";
    return bytes;
}

// A record's ten texts in the file's order, so a failed check shows them.
inline std::vector<std::string> textsOf(const MessageRecord& record) {
    std::vector<std::string> texts{record.sender, record.dateText, record.timeText};
    texts.insert(texts.end(), record.lines.begin(), record.lines.end());
    return texts;
}

}  // namespace leavemsg::testing
