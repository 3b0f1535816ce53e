// leavemsg-admin status [set OPTIONS | clear] [--json]: the owner's status on
// the desk's panel, kept in STATUS.TXT.
#include <unistd.h>

#include <array>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/WrittenFileOwner.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/StatusFile.h"

namespace leavemsg::admin {

namespace {

// Shows, changes or removes the owner's status kept in one file in the current folder. The command
// line is first turned into options or a problem text, and no file is touched while a problem
// stands. Setting checks the new texts, merges them with the stored ones if some were left out,
// stamps the time, stores the result and prints it through the same function that shows a status.
// The texts are handled by their index in StatusFile::TextFields, which the option table, the
// parsed values and the loops all share.
constexpr std::string_view StatusHelp =
    "Usage: leavemsg-admin status [--json]\n"
    "       leavemsg-admin status set [--name TEXT] [--location TEXT] [--back TEXT]\n"
    "                                 [--reach TEXT] [--json]\n"
    "       leavemsg-admin status clear\n"
    "The owner's status on the desk's panel, kept in STATUS.TXT in the current\n"
    "folder (mode 0600, belonging to the folder's owner, replaced in one step).\n"
    "While it is there, the desk shows it from its start, every restart included,\n"
    "instead of asking for it at the desk, and a running desk shows a change\n"
    "within a second. Only S at the private menu still asks; what is typed there\n"
    "stands until the status is set here again.\n\n"
    "  (none)           show the status kept in STATUS.TXT\n"
    "  set              change the texts given; the others keep their value, and the\n"
    "                   departure time becomes now\n"
    "  clear            remove STATUS.TXT: the running desk keeps what it shows, and\n"
    "                   asks at the desk at its next start\n"
    "  --name TEXT      Name, at most 36 characters\n"
    "  --location TEXT  Location, at most 59\n"
    "  --back TEXT      Will Return at, at most 53\n"
    "  --reach TEXT     Can be reached at, at most 24\n"
    "  --json           print the status as one JSON object {\"name\", \"location\",\n"
    "                   \"back\", \"reach\", \"set_at\", \"departed_at\"}, null when none\n"
    "  --help           show this text and end\n\n"
    "The texts are those the desk's panel can show: printable ASCII (codes 32-126)\n"
    "without the double quote, each as long as its place on the panel.\n";

enum class Action { Show, Set, Clear };

struct StatusOptions {
    Action action = Action::Show;
    bool json = false;
    // One slot for each entry of TextFields, at the same index. An empty slot means the option was
    // not given, which differs from an option given with an empty text: only the first keeps the
    // stored value.
    std::vector<std::optional<std::string>> texts = std::vector<std::optional<std::string>>(StatusFile::TextFields.size());
};

// What the command line asks for, or a usage error's problem.
struct Parsed {
    StatusOptions options;
    // Empty when the options can be used. Once it holds text, the options may be only half filled
    // in and must not be acted on.
    std::string problem;
};

// --name, --location, --back and --reach in the order of StatusFile::TextFields, then --json.
constexpr std::array<CommandOption, StatusFile::TextFields.size() + 1> StatusOptionTable = {{
    {StatusFile::TextFields[0].option, true},
    {StatusFile::TextFields[1].option, true},
    {StatusFile::TextFields[2].option, true},
    {StatusFile::TextFields[3].option, true},
    {"--json"},
}};
// Must be the index of the --json row above. With four texts they take 0 to 3 and --json is 4; a
// field added to TextFields needs its own row before --json, or the two no longer agree.
constexpr std::size_t JsonOption = StatusFile::TextFields.size();

// Gathers options and action first and judges their combination at the end, as neither can be
// judged without the other. The first problem found is the one reported.
Parsed parse(const Arguments& arguments) {
    Parsed parsed;
    const CommandLine line = readCommandLine(arguments, StatusOptionTable);
    if (line.wrong) {
        parsed.problem = line.wrong->valueMissing ? line.wrong->word + " needs a text" : "has no option " + line.wrong->word;
        return parsed;
    }
    bool textGiven = false;
    for (const auto& [option, value] : line.given) {
        if (option == JsonOption) {
            parsed.options.json = true;
        } else {
            // The option's index in the table is also the text's index, so no names are compared.
            // If a text comes twice in the list, the later value replaces the earlier one.
            parsed.options.texts[option] = value;
            textGiven = true;
        }
    }
    const std::vector<std::string>& actions = line.operands;
    if (actions.size() > 1) {
        parsed.problem = "takes one of set and clear, not " + actions[1];
        return parsed;
    }
    if (!actions.empty()) {
        if (actions[0] == "set") {
            parsed.options.action = Action::Set;
        } else if (actions[0] == "clear") {
            parsed.options.action = Action::Clear;
        } else {
            parsed.problem = "has no action " + actions[0] + " (set or clear)";
            return parsed;
        }
    }
    // The order decides which message wins: clear with both --name and --json is told about the
    // text, not about the JSON. A set with only --json fails the first test, since --json does not
    // count as a text.
    if (parsed.options.action == Action::Set && !textGiven) {
        parsed.problem = "set needs at least one of --name, --location, --back and --reach";
    } else if (parsed.options.action != Action::Set && textGiven) {
        parsed.problem = "takes --name, --location, --back and --reach only after set";
    } else if (parsed.options.action == Action::Clear && parsed.options.json) {
        parsed.problem = "clear prints nothing to give as JSON";
    }
    return parsed;
}

// Gives local time as 19 characters, so the 32 bytes leave room for the closing zero. The layout
// must stay fixed: departedAtOf cuts hours at position 11 and minutes at position 14, so a time of
// 14:07:33 becomes 1407.
std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The departure time as the panel shows it.
std::string departedAtOf(const PresetStatus& status) { return status.setAt.substr(11, 2) + status.setAt.substr(14, 2); }

void print(const std::optional<PresetStatus>& status, bool json) {
    if (json) {
        // Starts as JSON null, which is what gets printed when there is no status, so a reader of
        // the output finds one JSON value either way.
        nlohmann::json object = nullptr;
        if (status) {
            object = {{"name", status->name},     {"location", status->location},
                      {"back", status->back},     {"reach", status->reach},
                      {"set_at", status->setAt},  {"departed_at", departedAtOf(*status)}};
        }
        std::cout << object.dump() << "\n";
        return;
    }
    if (!status) {
        std::cout << "No status is set: the desk asks for it at the desk when it starts.\n";
        return;
    }
    for (const StatusFile::TextField& field : StatusFile::TextFields) {
        const std::string label = std::string(field.label) + ":";
        // Pads the label and its colon to 19 columns, the width of the departure line's label
        // below: a label of 4 letters makes 5 characters and gets 14 spaces. A label may have at
        // most 18 letters, because the subtraction is unsigned and would wrap to a huge count.
        std::cout << label << std::string(19 - label.size(), ' ') << (*status).*field.member << "\n";
    }
    std::cout << "Departed at:       " << departedAtOf(*status) << " (set " << status->setAt << ")\n";
}

// Checks each given text before the old file is read or anything is stored, so one unsuitable text
// leaves the whole status unchanged.
int setStatus(const StatusOptions& options, const std::optional<FileOwner>& owner, uid_t trusted) {
    for (std::size_t i = 0; i < StatusFile::TextFields.size(); ++i) {
        if (!options.texts[i]) continue;
        if (const auto why = StatusFile::whyNotStorable(StatusFile::TextFields[i], *options.texts[i])) {
            return failure("status", std::string(StatusFile::TextFields[i].option) + ": " + *why +
                                         "; " + StatusFileName + " is unchanged");
        }
    }
    // With every text given, the old file is not read at all, which is how a damaged one can be
    // replaced by set.
    bool allGiven = true;
    for (const auto& text : options.texts) allGiven = allGiven && text.has_value();
    PresetStatus status;
    if (!allGiven) {
        // The texts not given keep their value, so the old file must be sound.
        try {
            // When there is no stored status, the texts not given take the values of a fresh
            // PresetStatus.
            status = StatusFile::read(StatusFileName, trusted).value_or(PresetStatus{});
        } catch (const FileFailure& damaged) {
            return failure("status", std::string(damaged.what()) +
                                         "; give all four texts to replace it, or remove it with status clear");
        }
    }
    for (std::size_t i = 0; i < StatusFile::TextFields.size(); ++i) {
        if (options.texts[i]) status.*StatusFile::TextFields[i].member = *options.texts[i];
    }
    status.setAt = nowText();
    try {
        StatusFile::store(StatusFileName, status, owner);
    } catch (const FileFailure& notFlushed) {
        // In place and shown at the desk; only whether it outlasts a crash is in doubt.
        if (notFlushed.reason() != FileFailure::Reason::NotFlushed) throw;
        std::cerr << "leavemsg-admin status: " << notFlushed.what() << "\n";
    }
    print(status, options.json);
    return 0;
}

}  // namespace

int statusCommand(const Arguments& arguments) {
    if (asksForHelp(arguments)) return showHelp(StatusHelp);
    const Parsed parsed = parse(arguments);
    if (!parsed.problem.empty()) return usageError("status", parsed.problem);
    const StatusOptions& options = parsed.options;

    // The desk reads the file as the folder's owner, and trusts only a file of its own.
    const std::optional<FileOwner> owner = ownerOfWrittenFiles(StatusFileName);
    // Without a separate owner, the user this process acts as is the one whose file is accepted.
    const uid_t trusted = owner ? owner->user : ::geteuid();
    switch (options.action) {
    case Action::Show:
        // A read failure is not caught here, unlike in setStatus, and passes to the caller.
        print(StatusFile::read(StatusFileName, trusted), options.json);
        return 0;
    case Action::Set:
        return setStatus(options, owner, trusted);
    case Action::Clear:
        // The status is not read first here, so clearing does not depend on its content being
        // sound.
        StatusFile::clear(StatusFileName);
        std::cout << "The status is cleared: the desk asks for it at the desk at its next start.\n";
        return 0;
    }
    // Each action returns above; only a value outside the enumeration would get here.
    return 1;
}

}  // namespace leavemsg::admin
