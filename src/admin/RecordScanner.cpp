#include "admin/RecordScanner.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace leavemsg::admin {

namespace {

constexpr char EndOfTextMark = 26;
constexpr int End = -1;

// A read position in the bytes that remembers whether it ever looked at their end.
class Cursor {
public:
    explicit Cursor(std::string_view data) : at_(data.data()), end_(data.data() + data.size()) {}

    int peek() {
        if (at_ == end_) {
            lookedAtEnd_ = true;
            return End;
        }
        return static_cast<unsigned char>(*at_);
    }
    void take() { ++at_; }
    void takeIf(char byte) {
        if (peek() == static_cast<unsigned char>(byte)) take();
    }

    const char* at() const { return at_; }
    const char* end() const { return end_; }
    void moveTo(const char* place) { at_ = place; }
    void moveToEnd() {
        at_ = end_;
        lookedAtEnd_ = true;
    }
    bool lookedAtEnd() const { return lookedAtEnd_; }

private:
    const char* at_;
    const char* end_;
    bool lookedAtEnd_ = false;
};

void skipBlanks(Cursor& cursor) {
    while (cursor.peek() == ' ') cursor.take();
}

// A CR and the LF that follows it at once, if there is one.
void takeLineEnd(Cursor& cursor) {
    cursor.take();
    cursor.takeIf('\n');
}

// The text between two quotes holds every byte but code 0, which is dropped.
void assignWithoutNuls(std::string& text, const char* from, const char* to) {
    text.assign(from, to);
    if (std::memchr(from, 0, static_cast<std::size_t>(to - from)) != nullptr) std::erase(text, '\0');
}

void readQuoted(Cursor& cursor, std::string& text) {
    cursor.take();  // the opening quote
    const char* start = cursor.at();
    const auto* quote = static_cast<const char*>(std::memchr(start, '"', static_cast<std::size_t>(cursor.end() - start)));
    if (quote == nullptr) {
        // The end of the data ends the text too.
        assignWithoutNuls(text, start, cursor.end());
        cursor.moveToEnd();
        return;
    }
    assignWithoutNuls(text, start, quote);
    cursor.moveTo(quote + 1);
    // After the closing quote: blanks, then one separator. Anything else
    // starts the next field and stays where it is.
    skipBlanks(cursor);
    const int next = cursor.peek();
    if (next == ',') {
        cursor.take();
    } else if (next == '\r') {
        takeLineEnd(cursor);
    }
}

void readUnquoted(Cursor& cursor, std::string& text) {
    text.clear();
    for (;;) {
        const int byte = cursor.peek();
        if (byte == End) break;
        if (byte == ',') {
            cursor.take();
            break;
        }
        if (byte == '\r') {
            takeLineEnd(cursor);
            break;
        }
        cursor.take();
        if (byte == '\n') {
            // A lone LF is no line end here; a CR right after it is dropped with it.
            cursor.takeIf('\r');
        } else if (byte != 0) {
            text += static_cast<char>(byte);
        }
    }
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

// False when no data is left before the field begins.
bool readField(Cursor& cursor, std::string& text) {
    skipBlanks(cursor);
    const int next = cursor.peek();
    if (next == End) return false;
    if (next == '"') {
        readQuoted(cursor, text);
    } else {
        readUnquoted(cursor, text);
    }
    return true;
}

}  // namespace

std::string_view dataBeforeEndMark(std::string_view bytes) {
    const auto mark = bytes.find(EndOfTextMark);
    return mark == std::string_view::npos ? bytes : bytes.substr(0, mark);
}

ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record) {
    std::array<std::string*, 3 + MessageLineCount> places{&record.sender, &record.dateText, &record.timeText};
    for (int line = 0; line < MessageLineCount; ++line) places[3 + line] = &record.lines[line];

    Cursor cursor(data);
    for (std::string* place : places) {
        if (!readField(cursor, *place)) {
            return {dataIsComplete ? ScanOutcome::Kind::NoRecord : ScanOutcome::Kind::Unfinished};
        }
    }
    if (!dataIsComplete && cursor.lookedAtEnd()) return {ScanOutcome::Kind::Unfinished};
    return {ScanOutcome::Kind::Whole, static_cast<std::size_t>(cursor.at() - data.data())};
}

}  // namespace leavemsg::admin
