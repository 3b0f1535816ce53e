#include "admin/WatchState.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view FormatLine = "leavemsg-admin watch state 1\n";
constexpr std::size_t DigestDigits = 16;

}  // namespace

std::optional<std::vector<RecordFollower::Digest>> loadWatchState(const std::string& path) {
    std::string text;
    try {
        // As the desk's own files: no link followed, no FIFO waited on.
        const FileDescriptor file = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
        char block[65536];
        for (;;) {
            const ssize_t count = ::read(file.get(), block, sizeof block);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
            if (count == 0) break;
            text.append(block, static_cast<std::size_t>(count));
        }
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return std::nullopt;
        throw;
    }
    const auto notAState = [&] { return std::runtime_error(path + ": this is not a state file of leavemsg-admin watch"); };
    if (!text.starts_with(FormatLine)) throw notAState();

    std::vector<RecordFollower::Digest> digests;
    for (std::size_t at = FormatLine.size(); at < text.size(); at += DigestDigits + 1) {
        if (text.size() - at < DigestDigits + 1 || text[at + DigestDigits] != '\n') throw notAState();
        RecordFollower::Digest digest = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + DigestDigits, digest, 16);
        if (error != std::errc() || end != text.data() + at + DigestDigits) throw notAState();
        digests.push_back(digest);
    }
    return digests;
}

void saveWatchState(const std::string& path, const std::vector<RecordFollower::Digest>& digests, std::size_t count) {
    std::string text(FormatLine);
    text.reserve(FormatLine.size() + count * (DigestDigits + 1));
    for (std::size_t k = 0; k < count && k < digests.size(); ++k) {
        char digits[DigestDigits];
        const auto end = std::to_chars(digits, digits + DigestDigits, digests[k], 16).ptr;
        text.append(DigestDigits - static_cast<std::size_t>(end - digits), '0').append(digits, end);
        text += '\n';
    }
    replaceFile(path, text, 0600);
}

}  // namespace leavemsg::admin
