// leavemsg-admin delete N... and clear: remove messages from MESSAGE.TXT.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iostream>
#include <set>

#include "admin/AdminCommands.h"
#include "admin/MessageSnapshot.h"
#include "admin/MessageText.h"
#include "admin/RecordScanner.h"
#include "admin/RecordStream.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/LockedFile.h"
#include "files/MessageFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view DeleteHelp =
    "Usage: leavemsg-admin delete N [N...]\n"
    "Deletes the messages with these numbers from MESSAGE.TXT in the current\n"
    "folder; the numbers are those that list shows (1 = oldest). A number that no\n"
    "message has refuses the whole command and nothing is deleted.\n"
    "The file is replaced in one step, under the lock that the desk takes while\n"
    "it stores a message, so a message left meanwhile is kept whole. The numbers\n"
    "of the later messages go down by as many as were deleted before them.\n\n"
    "  --help  show this text and end\n";

constexpr std::string_view ClearHelp =
    "Usage: leavemsg-admin clear\n"
    "Deletes every message: removes MESSAGE.TXT in the current folder, as D at the\n"
    "desk does, under the desk's lock, and tells how many messages it held. It asks\n"
    "nothing. The desk makes the file again for the next message.\n\n"
    "  --help  show this text and end\n";

std::string messagesText(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " message" : " messages");
}

// Message numbers from the command line, smallest first; nothing when one is no number.
std::optional<std::set<std::uint64_t>> numbersOf(const Arguments& arguments) {
    std::set<std::uint64_t> numbers;
    for (const std::string& argument : arguments) {
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
        if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() || number == 0) {
            return std::nullopt;
        }
        numbers.insert(number);
    }
    return numbers;
}

std::string readAll(int descriptor, std::uint64_t length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(descriptor, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw FileFailure::fromErrno(MessageFileName, FileFailure::Reason::ReadFailed, errno);
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    bytes.resize(got);
    return bytes;
}

// The file opened to be replaced or removed, or nothing when there is none.
std::optional<LockedFile> lockForChange() {
    try {
        return LockedFile(MessageFileName, LockedFile::Purpose::Replace, MessageFileWait);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return std::nullopt;
        throw;
    }
}

}  // namespace

int deleteCommand(const Arguments& arguments) {
    if (asksForHelp(arguments)) return showHelp(DeleteHelp);
    const auto numbers = numbersOf(arguments);
    if (!numbers) return usageError("delete", "takes message numbers (1, 2, ...)");
    if (numbers->empty()) return usageError("delete", "needs the numbers of the messages to delete");

    std::optional<LockedFile> file = lockForChange();
    if (!file) return failure("delete", "there are no messages (no MESSAGE.TXT); nothing was deleted");

    // The whole file, since the new one is written in one piece. Records lie
    // one after another; whatever follows the last whole one (a code 26 and
    // what is after it, or a torn message) stays as it is.
    const std::string bytes = readAll(file->descriptor(), fileStateOf(file->descriptor(), MessageFileName).length);
    const std::string_view data = dataBeforeEndMark(bytes);
    const MessageText messageText;
    std::string kept;
    std::string told;
    std::uint64_t count = 0;
    std::size_t at = 0;
    MessageRecord record;
    for (;;) {
        const ScanOutcome outcome = scanRecord(data.substr(at), true, record);
        if (outcome.kind != ScanOutcome::Kind::Whole) break;
        ++count;
        if (numbers->contains(count)) {
            told += "Deleted ";
            messageText.appendOneLine(told, count, record);
        } else {
            kept.append(data.substr(at, outcome.length));
        }
        at += outcome.length;
    }
    kept.append(std::string_view(bytes).substr(at));

    const std::uint64_t highest = *numbers->rbegin();
    if (highest > count) {
        return failure("delete", "there is no message " + std::to_string(highest) + " (MESSAGE.TXT holds " +
                                     messagesText(count) + "); nothing was deleted");
    }
    file->replaceContents(kept);
    std::cout << told << messagesText(numbers->size()) << " deleted, " << messagesText(count - numbers->size())
              << " left.\n";
    return 0;
}

int clearCommand(const Arguments& arguments) {
    if (asksForHelp(arguments)) return showHelp(ClearHelp);
    if (!arguments.empty()) return usageError("clear", "has no argument " + arguments.front());

    std::optional<LockedFile> file = lockForChange();
    std::uint64_t count = 0;
    if (file) {
        RecordStream records(file->descriptor(), MessageFileName, fileStateOf(file->descriptor(), MessageFileName).length);
        while (records.next() != nullptr) {
        }
        count = records.count();
        file->remove();
        // As at the desk, the pieces of torn messages go with the messages.
        ::unlink(MessageFile::tornTailPath(MessageFileName).c_str());
    }
    std::cout << messagesText(count) << " deleted.\n";
    return 0;
}

}  // namespace leavemsg::admin
