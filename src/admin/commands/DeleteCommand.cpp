// leavemsg-admin delete N... and clear: remove messages from MESSAGE.TXT.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "admin/commands/AdminCommands.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/MessageSnapshot.h"
#include "admin/shared/MessageText.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/LockedFile.h"
#include "files/MessageFile.h"
#include "files/RecordScanner.h"
#include "files/RecordStream.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view DeleteHelp =
    "Usage: leavemsg-admin delete MESSAGE [MESSAGE...]\n"
    "Deletes messages from MESSAGE.TXT in the current folder. A message is named\n"
    "by its number, as list shows it (1 = oldest), or by its id, as list --json\n"
    "and --json-lines show it (e.g. 3fa9c2d1e07b, or 3fa9c2d1e07b.2 for the second\n"
    "of two identical messages). An id stays with its message while others come\n"
    "and go, so it is the safe name from afar. A number or id that names no\n"
    "message refuses the whole command and nothing is deleted.\n"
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

// Kept bytes are copied to the new file in pieces of this size at most.
constexpr std::size_t CopyBlockSize = 1024 * 1024;
// A message number has fewer digits than an id.
constexpr std::size_t IdDigestLength = 12;

std::string messagesText(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " message" : " messages");
}

// The messages named on the command line: numbers, smallest first, and ids.
struct Names {
    std::set<std::uint64_t> numbers;
    std::set<std::string> ids;
    std::set<RecordDigest> idDigests;  // the digests the ids begin with

    std::size_t size() const { return numbers.size() + ids.size(); }
};

// The digest an id begins with, when the text is an id as recordIdText makes
// them: twelve lower-case hex digits, then ".N" with N from 2 on for a copy.
std::optional<RecordDigest> digestOfId(std::string_view id) {
    const std::string_view digestText = id.substr(0, id.find('.'));
    RecordDigest digest = 0;
    const auto [end, error] = std::from_chars(digestText.data(), digestText.data() + digestText.size(), digest, 16);
    if (digestText.size() != IdDigestLength || error != std::errc() || end != digestText.data() + digestText.size()) {
        return std::nullopt;
    }
    if (id.size() > digestText.size()) {
        std::uint64_t copy = 0;
        const std::string_view copyText = id.substr(digestText.size() + 1);
        const auto [copyEnd, copyError] = std::from_chars(copyText.data(), copyText.data() + copyText.size(), copy);
        if (copyError != std::errc() || copyEnd != copyText.data() + copyText.size() || copy < 2) return std::nullopt;
        if (recordIdText(digest, copy - 1) != id) return std::nullopt;
    } else if (recordIdText(digest, 0) != id) {
        return std::nullopt;
    }
    return digest;
}

// Nothing when an argument is neither a number nor an id.
std::optional<Names> namesOf(const Arguments& arguments) {
    Names names;
    for (const std::string& argument : arguments) {
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
        if (!argument.empty() && argument.size() < IdDigestLength && error == std::errc() &&
            end == argument.data() + argument.size() && number > 0) {
            names.numbers.insert(number);
            continue;
        }
        const std::optional<RecordDigest> digest = digestOfId(argument);
        if (!digest) return std::nullopt;
        names.ids.insert(argument);
        names.idDigests.insert(*digest);
    }
    return names;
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

// Copies the bytes between two places of the old file to the end of the new
// one through the buffer; false with errno set. (copy_file_range was slower
// here, on ext4, than a read and a write of 1 MiB.)
bool copyBytes(int from, std::uint64_t start, std::uint64_t end, int to, std::vector<char>& block) {
    auto offset = static_cast<off_t>(start);
    while (static_cast<std::uint64_t>(offset) < end) {
        if (block.empty()) block.resize(CopyBlockSize);
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(CopyBlockSize, end - offset));
        const ssize_t got = ::pread(from, block.data(), length, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // shorter than it was under the lock
            return false;
        }
        if (!writeFully(to, std::string_view(block.data(), static_cast<std::size_t>(got)))) return false;
        offset += got;
    }
    return true;
}

// A message named on the command line is not in the file: nothing may change.
struct NotThere {
    std::string reason;
};

}  // namespace

int deleteCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, {});
    if (line.help) return showHelp(DeleteHelp);
    // A word like -1 is read as an option, and is no number either.
    const auto names = line.wrong ? std::nullopt : namesOf(line.operands);
    if (!names) return usageError("delete", "takes message numbers (1, 2, ...) or ids (as list --json shows them)");
    if (names->size() == 0) return usageError("delete", "needs the numbers or ids of the messages to delete");

    std::optional<LockedFile> file = lockForChange();
    if (!file) return failure("delete", "there are no messages (no MESSAGE.TXT); nothing was deleted");
    // Copies that a delete killed in the middle left beside the file go now.
    removeStaleTemporaries(MessageFileName);

    // The new file is written as the old one is read: the records kept, and
    // whatever follows the last one (a code 26 and what is after it, or a
    // torn message) as it is. Memory stays the same at any size.
    const int old = file->descriptor();
    const std::uint64_t length = fileStateOf(old, MessageFileName).length;
    const MessageText messageText;
    std::string told;
    std::uint64_t count = 0;
    std::uint64_t deleted = 0;
    try {
        file->replaceContents([&](int replacement) {
            RecordStream records(old, MessageFileName, length);
            std::vector<char> block;
            std::set<std::string> idsFound;
            std::map<RecordDigest, std::uint64_t> seen;  // only for the digests that ids name
            std::uint64_t keptFrom = 0;                  // the kept bytes not yet copied begin here
            // Without ids, only the texts of the messages deleted are needed (to tell them).
            const auto keepTextsOfNext = [&] { records.keepTexts(!names->ids.empty() || names->numbers.contains(count + 1)); };
            keepTextsOfNext();
            while (const MessageRecord* record = records.next()) {
                ++count;
                keepTextsOfNext();
                bool named = names->numbers.contains(count);
                if (!names->ids.empty()) {
                    const RecordDigest digest = recordDigest(*record);
                    if (names->idDigests.contains(digest)) {
                        const std::string id = recordIdText(digest, seen[digest]++);
                        if (names->ids.contains(id)) {
                            named = true;
                            idsFound.insert(id);
                        }
                    }
                }
                if (!named) {
                    // The kept bytes go out as the reading goes on, while they are still in the cache.
                    const std::uint64_t recordEnd = records.recordStart() + records.recordLength();
                    if (recordEnd - keptFrom >= CopyBlockSize) {
                        if (!copyBytes(old, keptFrom, recordEnd, replacement, block)) return false;
                        keptFrom = recordEnd;
                    }
                    continue;
                }
                ++deleted;
                told += "Deleted ";
                messageText.appendOneLine(told, count, *record);
                if (!copyBytes(old, keptFrom, records.recordStart(), replacement, block)) return false;
                keptFrom = records.recordStart() + records.recordLength();
            }
            const std::uint64_t highest = names->numbers.empty() ? 0 : *names->numbers.rbegin();
            if (highest > count) {
                throw NotThere{"there is no message " + std::to_string(highest) + " (MESSAGE.TXT holds " +
                               messagesText(count) + ")"};
            }
            for (const std::string& id : names->ids) {
                if (!idsFound.contains(id)) {
                    throw NotThere{"no message has the id " + id + " (MESSAGE.TXT holds " + messagesText(count) +
                                   "; list --json shows their ids)"};
                }
            }
            return copyBytes(old, keptFrom, length, replacement, block);
        });
    } catch (const NotThere& notThere) {
        return failure("delete", notThere.reason + "; nothing was deleted");
    }
    std::cout << told << messagesText(deleted) << " deleted, " << messagesText(count - deleted) << " left.\n";
    return 0;
}

int clearCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, {});
    if (line.help) return showHelp(ClearHelp);
    if (line.wrong) return usageError("clear", "has no argument " + line.wrong->word);
    if (!line.operands.empty()) return usageError("clear", "has no argument " + line.operands.front());

    std::optional<LockedFile> file = lockForChange();
    std::uint64_t count = 0;
    if (file) {
        RecordStream records(file->descriptor(), MessageFileName, fileStateOf(file->descriptor(), MessageFileName).length);
        while (records.next() != nullptr) {
        }
        count = records.count();
        file->remove();
        // As at the desk, the pieces of torn messages and copies a killed
        // delete left go with the messages.
        ::unlink(MessageFile::tornTailPath(MessageFileName).c_str());
        removeStaleTemporaries(MessageFileName);
    }
    std::cout << messagesText(count) << " deleted.\n";
    return 0;
}

}  // namespace leavemsg::admin
