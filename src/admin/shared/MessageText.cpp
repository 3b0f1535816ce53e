/*
 * Turns stored message records into text for a person, for a single line or for JSON, appending to
 * a string the caller owns. The two forms for people share appendHeading and appendReadable, while
 * appendJson sends its stored texts through appendJsonString. Both paths cut trailing blanks, copy
 * runs of plain characters whole and look up a glyph for other bytes. No state is kept between
 * calls.
 */
#include "admin/shared/MessageText.h"

#include <charconv>

#include "console/GlyphTable.h"

namespace leavemsg::admin {

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    // A text that is empty or all blanks gives an empty view; only code 32 counts as a blank here.
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

bool holdsText(const std::string& stored) { return stored.find_first_not_of(' ') != std::string::npos; }

// A byte that stands for itself in UTF-8 and, unless `json`, needs no escape.
bool standsForItself(unsigned char byte, bool json) {
    if (byte < 32 || byte > 126) return false;
    return !json || (byte != '"' && byte != '\\');
}

void appendNumber(std::string& out, std::uint64_t number) {
    // The largest 64-bit number has 20 digits, so to_chars cannot run out of room and its error
    // code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, end);
}

}  // namespace

MessageText::MessageText() = default;

void MessageText::appendReadable(std::string& out, std::string_view stored) const {
    stored = withoutTrailingBlanks(stored);
    std::size_t at = 0;
    while (at < stored.size()) {
        std::size_t run = at;
        while (run < stored.size() && standsForItself(static_cast<unsigned char>(stored[run]), false)) ++run;
        out.append(stored.data() + at, run - at);
        if (run == stored.size()) break;
        out += utf8GlyphOf(static_cast<unsigned char>(stored[run]));
        at = run + 1;
    }
}

void MessageText::appendJsonString(std::string& out, std::string_view stored) const {
    stored = withoutTrailingBlanks(stored);
    out += '"';
    std::size_t at = 0;
    while (at < stored.size()) {
        // Each round copies one run and then handles the byte that stopped it. For a"b the run
        // ends at 1, the quote goes out escaped, and the next round starts at 2 and copies b to
        // the end.
        std::size_t run = at;
        while (run < stored.size() && standsForItself(static_cast<unsigned char>(stored[run]), true)) ++run;
        out.append(stored.data() + at, run - at);
        if (run == stored.size()) break;
        const char byte = stored[run];
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else {
            // Every glyph is a printable character: JSON takes it as it is.
            out += utf8GlyphOf(static_cast<unsigned char>(byte));
        }
        at = run + 1;
    }
    out += '"';
}

void MessageText::appendHeading(std::string& out, std::uint64_t number, const MessageRecord& record) const {
    appendNumber(out, number);
    out += ". From ";
    if (holdsText(record.sender)) {
        appendReadable(out, record.sender);
    } else {
        out += "(no name)";
    }
    out += " on ";
    appendReadable(out, record.dateText);
    out += " at ";
    // "0915" as "09:15"; anything else as it stands.
    const std::string_view time = withoutTrailingBlanks(record.timeText);
    // Only length and digits are tested, not the range: "9999" becomes "99:99", while "915" stays
    // as it is.
    if (time.size() == 4 && time.find_first_not_of("0123456789") == std::string_view::npos) {
        out.append(time.substr(0, 2)).append(":").append(time.substr(2));
    } else {
        appendReadable(out, time);
    }
}

void MessageText::appendForAPerson(std::string& out, std::uint64_t number, const MessageRecord& record) const {
    appendHeading(out, number, record);
    out += '\n';
    for (const std::string& line : record.lines) {
        if (!holdsText(line)) continue;
        out += "   ";
        appendReadable(out, line);
        out += '\n';
    }
}

void MessageText::appendOneLine(std::string& out, std::uint64_t number, const MessageRecord& record) const {
    appendHeading(out, number, record);
    // The first line that holds text takes ": " and later ones " / ", so "Hi", a blank line and
    // "Bye" give ": Hi / Bye". With no text at all, the heading stands alone.
    const char* separator = ": ";
    for (const std::string& line : record.lines) {
        if (!holdsText(line)) continue;
        out += separator;
        appendReadable(out, line);
        separator = " / ";
    }
    out += '\n';
}

void MessageText::appendJson(std::string& out, std::uint64_t number, const MessageRecord& record,
                             std::string_view id) const {
    out += "{\"number\":";
    appendNumber(out, number);
    if (!id.empty()) {
        // Letters, digits and a dot: nothing to escape.
        out += ",\"id\":\"";
        out += id;
        out += '"';
    }
    out += ",\"sender\":";
    appendJsonString(out, record.sender);
    out += ",\"date\":";
    appendJsonString(out, record.dateText);
    out += ",\"time\":";
    appendJsonString(out, record.timeText);
    out += ",\"lines\":[";
    // Blank lines are kept as "" here, unlike in the forms for a person, so an index in the array
    // still tells a line's place in the message.
    for (std::size_t k = 0; k < record.lines.size(); ++k) {
        if (k > 0) out += ',';
        appendJsonString(out, record.lines[k]);
    }
    out += "]}";
}

}  // namespace leavemsg::admin
