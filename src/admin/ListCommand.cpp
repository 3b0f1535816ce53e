// leavemsg-admin list [--json]: prints the messages of MESSAGE.TXT.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "admin/AdminCommands.h"
#include "console/GlyphTable.h"
#include "files/FileFailure.h"
#include "files/MessageFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view ListHelp =
    "Usage: leavemsg-admin list [--json]\n"
    "Prints the messages of MESSAGE.TXT in the current folder, oldest first: the\n"
    "sender, the date (mm/dd/yy), the time (hhmm) and the lines that hold text.\n"
    "It changes nothing, so it is safe while leavemsg runs, e.g. over ssh.\n\n"
    "  --json  one JSON array of objects {\"sender\", \"date\", \"time\", \"lines\"}\n"
    "  --help  show this text and end\n\n"
    "Without MESSAGE.TXT there are no messages: \"No messages.\", or [] with --json.\n";

constexpr const char* MessagesFile = "MESSAGE.TXT";

// Every record of the file in order; none when the file does not exist.
std::vector<MessageRecord> readAllMessages(const std::string& path) {
    std::unique_ptr<InputFile> file;
    try {
        file = std::make_unique<InputFile>(path);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return {};
        throw;
    }
    std::vector<MessageRecord> records;
    while (auto record = MessageFile::readRecord(*file)) records.push_back(std::move(*record));
    return records;
}

// A stored text as UTF-8 without its trailing blanks. The editor stores codes
// 32-126 only, but a file edited by hand may hold any byte: each is shown as
// its code page 437 glyph, as on the desk's screen, which also keeps control
// bytes from reaching the reader's terminal and keeps the JSON valid.
std::string readableText(std::string_view stored) {
    const auto last = stored.find_last_not_of(' ');
    stored = last == std::string_view::npos ? std::string_view() : stored.substr(0, last + 1);
    std::string text;
    for (const char byte : stored) text += utf8Of(glyphOf(static_cast<unsigned char>(byte)));
    return text;
}

std::vector<std::string> readableLines(const MessageRecord& record) {
    std::vector<std::string> lines;
    for (const auto& line : record.lines) {
        std::string text = readableText(line);
        if (!text.empty()) lines.push_back(std::move(text));
    }
    return lines;
}

// "0915" as "09:15"; anything else as it stands.
std::string clockTime(const std::string& timeText) {
    const bool fourDigits =
        timeText.size() == 4 && timeText.find_first_not_of("0123456789") == std::string::npos;
    return fourDigits ? timeText.substr(0, 2) + ":" + timeText.substr(2) : timeText;
}

void printForAPerson(const std::vector<MessageRecord>& records) {
    if (records.empty()) {
        std::cout << "No messages.\n";
        return;
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
        const auto& record = records[k];
        const std::string sender = readableText(record.sender);
        if (k > 0) std::cout << "\n";
        std::cout << k + 1 << ". From " << (sender.empty() ? "(no name)" : sender) << " on "
                  << readableText(record.dateText) << " at " << clockTime(readableText(record.timeText)) << "\n";
        for (const auto& line : readableLines(record)) std::cout << "   " << line << "\n";
    }
}

void printAsJson(const std::vector<MessageRecord>& records) {
    // ordered_json keeps the members in the order documented above.
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const auto& record : records) {
        messages.push_back({
            {"sender", readableText(record.sender)},
            {"date", readableText(record.dateText)},
            {"time", readableText(record.timeText)},
            {"lines", readableLines(record)},
        });
    }
    std::cout << messages.dump(2) << "\n";
}

}  // namespace

int listCommand(const Arguments& arguments) {
    if (asksForHelp(arguments)) return showHelp(ListHelp);
    bool json = false;
    for (const auto& argument : arguments) {
        if (argument != "--json") return usageError("list", "has no argument " + argument);
        json = true;
    }
    const auto records = readAllMessages(MessagesFile);
    if (json) {
        printAsJson(records);
    } else {
        printForAPerson(records);
    }
    return 0;
}

}  // namespace leavemsg::admin
