// leavemsg-admin list [--json | --json-lines]: prints the messages of MESSAGE.TXT.
#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/MessageSnapshot.h"
#include "admin/shared/MessageText.h"
#include "admin/shared/OutputBuffer.h"
#include "files/FileNames.h"
#include "files/RecordScanner.h"
#include "files/RecordStream.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view ListHelp =
    "Usage: leavemsg-admin list [--json | --json-lines]\n"
    "Prints the messages of MESSAGE.TXT in the current folder, oldest first, each\n"
    "with its number (1 = oldest, the number that delete takes): the sender, the\n"
    "date (mm/dd/yy), the time (hh:mm; hhmm, as stored, in JSON) and the lines\n"
    "that hold text.\n"
    "It changes nothing, so it is safe while leavemsg runs, e.g. over ssh.\n\n"
    "  --json        one JSON array of objects {\"number\", \"id\", \"sender\", \"date\",\n"
    "                \"time\", \"lines\"}, \"lines\" holding all seven lines (\"\" when empty);\n"
    "                \"id\" names the message for delete and stays the same while\n"
    "                other messages come and go\n"
    "  --json-lines  the same objects, one a line, for jq and other line tools\n"
    "  --help        show this text and end\n\n"
    "Without MESSAGE.TXT there are no messages: \"No messages.\", [] with --json and\n"
    "nothing with --json-lines.\n";

enum class Form { ForAPerson, JsonArray, JsonLines };

// The options, in the order of Form's JSON forms.
constexpr CommandOption ListOptions[] = {{"--json"}, {"--json-lines"}};

// Prints each record as soon as it is read, so memory stays the same
// whatever the file's size.
void printMessages(Form form) {
    const MessageSnapshot snapshot = takeMessageSnapshot(MessageFileName, MessageFileWait);
    const MessageText messageText;
    OutputBuffer output;
    std::string& out = output.text();
    if (form == Form::JsonArray) out += '[';
    if (snapshot.file.isOpen()) {
        RecordStream records(snapshot.file.get(), MessageFileName, snapshot.state.length);
        RecordIdCounter ids;
        while (const MessageRecord* record = records.next()) {
            const std::uint64_t number = records.count();
            switch (form) {
            case Form::ForAPerson:
                if (number > 1) out += '\n';
                messageText.appendForAPerson(out, number, *record);
                break;
            case Form::JsonArray:
                out += number > 1 ? ",\n  " : "\n  ";
                messageText.appendJson(out, number, *record, ids.idOf(*record));
                break;
            case Form::JsonLines:
                messageText.appendJson(out, number, *record, ids.idOf(*record));
                out += '\n';
                break;
            }
            output.written();
        }
        if (form == Form::ForAPerson && records.count() == 0) out += "No messages.\n";
        if (form == Form::JsonArray && records.count() > 0) out += '\n';
    } else if (form == Form::ForAPerson) {
        out += "No messages.\n";
    }
    if (form == Form::JsonArray) out += "]\n";
    output.flush();
}

}  // namespace

int listCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, ListOptions);
    if (line.help) return showHelp(ListHelp);
    if (line.wrong) return usageError("list", "has no argument " + line.wrong->word);
    if (!line.operands.empty()) return usageError("list", "has no argument " + line.operands.front());
    if (line.has(0) && line.has(1)) return usageError("list", "takes --json or --json-lines, not both");
    const Form form = line.has(0) ? Form::JsonArray : line.has(1) ? Form::JsonLines : Form::ForAPerson;
    printMessages(form);
    return 0;
}

}  // namespace leavemsg::admin
