#include "admin/WatchState.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

#include "admin/AdminCommands.h"
#include "files/FileFailure.h"
#include "files/ReplaceFile.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view FormatLine = "leavemsg-admin watch state 1\n";
constexpr std::size_t DigestDigits = 16;

}  // namespace

std::optional<std::vector<RecordFollower::Digest>> loadWatchState(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readWholeFile(path);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return std::nullopt;
        throw;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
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
