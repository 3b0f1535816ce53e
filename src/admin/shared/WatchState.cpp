#include "admin/shared/WatchState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view FirstFormatLine = "leavemsg-admin watch state 1\n";
constexpr std::string_view FormatStart = "leavemsg-admin watch state 2 ";
constexpr std::size_t DigestDigits = 16;
constexpr std::size_t DigestsPerBlock = 4096;

template <typename Number>
bool readNumber(std::string_view& text, Number& number, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool readWord(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    return true;
}

// "DEV INO SECONDS NANOSECONDS\n"
std::optional<FileGeneration> readGeneration(std::string_view& text) {
    FileGeneration file;
    if (readNumber(text, file.device) && readWord(text, " ") && readNumber(text, file.inode) && readWord(text, " ") &&
        readNumber(text, file.bornSeconds) && readWord(text, " ") && readNumber(text, file.bornNanoseconds) &&
        readWord(text, "\n")) {
        return file;
    }
    return std::nullopt;
}

void appendDigests(std::string& text, const std::vector<RecordFollower::Digest>& digests, std::size_t from,
                   std::size_t count) {
    for (std::size_t k = from; k < count && k < digests.size(); ++k) {
        char digits[DigestDigits];
        const auto end = std::to_chars(digits, digits + DigestDigits, digests[k], 16).ptr;
        text.append(DigestDigits - static_cast<std::size_t>(end - digits), '0').append(digits, end);
        text += '\n';
    }
}

}  // namespace

FileGeneration generationOf(int descriptor, const std::string& path) {
    struct statx status {};
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &status) != 0) {
        throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    }
    FileGeneration file;
    file.device = (static_cast<std::uint64_t>(status.stx_dev_major) << 32) | status.stx_dev_minor;
    file.inode = status.stx_ino;
    if ((status.stx_mask & STATX_BTIME) != 0) {
        file.bornSeconds = status.stx_btime.tv_sec;
        file.bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return file;
}

std::optional<WatchState> loadWatchState(const std::string& path) {
    std::string text;
    try {
        // As the desk's own files: no link followed, no FIFO waited on.
        const FileDescriptor file = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
        // One line per message seen, so no fixed bound fits it: the file's own size is the bound.
        const std::vector<std::uint8_t> bytes = readWhole(file.get(), path, SIZE_MAX);
        text.assign(bytes.begin(), bytes.end());
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return std::nullopt;
        throw;
    }
    const auto notAState = [&] { return std::runtime_error(path + ": this is not a state file of leavemsg-admin watch"); };

    WatchState state;
    std::string_view rest(text);
    if (!readWord(rest, FirstFormatLine)) {
        if (!readWord(rest, FormatStart) || !(state.file = readGeneration(rest))) throw notAState();
    }
    // Only the last line may be cut short: a line is added in one write.
    while (rest.size() >= DigestDigits + 1) {
        RecordFollower::Digest digest = 0;
        std::string_view digits = rest.substr(0, DigestDigits);
        if (!readNumber(digits, digest, 16) || !digits.empty() || rest[DigestDigits] != '\n') throw notAState();
        state.known.push_back(digest);
        rest.remove_prefix(DigestDigits + 1);
    }
    if (rest.find('\n') != std::string_view::npos) throw notAState();
    return state;
}

void WatchStateFile::rewrite(const FileGeneration& file, const std::vector<RecordFollower::Digest>& digests,
                             std::size_t count) {
    const std::string header = std::string(FormatStart) + std::to_string(file.device) + ' ' +
                               std::to_string(file.inode) + ' ' + std::to_string(file.bornSeconds) + ' ' +
                               std::to_string(file.bornNanoseconds) + '\n';
    // Written in blocks, so that a long list costs no copy of itself in memory.
    const auto write = [&](int descriptor) {
        std::string block = header;
        for (std::size_t from = 0; from < count; from += DigestsPerBlock) {
            appendDigests(block, digests, from, std::min(count, from + DigestsPerBlock));
            if (!writeFully(descriptor, block)) return false;
            block.clear();
        }
        return writeFully(descriptor, block);
    };
    appendTo_ = FileDescriptor();
    const ReplacedFile replaced = replaceFileAndKeepOpen(path_, write, 0600, std::nullopt, false);
    if (replaced.folderFlushError != 0) {
        throw FileFailure::fromErrno(path_, FileFailure::Reason::NotFlushed, replaced.folderFlushError);
    }
    appendTo_ = openRegularFile(path_, O_WRONLY | O_APPEND, FileFailure::Reason::WriteFailed);
}

void WatchStateFile::append(const std::vector<RecordFollower::Digest>& digests, std::size_t from, std::size_t count) {
    std::string text;
    appendDigests(text, digests, from, count);
    if (!writeFully(appendTo_.get(), text) || ::fdatasync(appendTo_.get()) != 0) {
        throw FileFailure::fromErrno(path_, FileFailure::Reason::WriteFailed, errno);
    }
}

}  // namespace leavemsg::admin
