#include "files/StatusFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/RegularFile.h"

namespace leavemsg::StatusFile {

namespace {

constexpr std::size_t FieldCount = TextFields.size() + 1;
// Room for the longest texts, their quotes and commas, and blanks added by
// hand; a bigger file is no status, and is not read into memory.
constexpr off_t LargestFile = 1024;

FileFailure damage(const std::string& path, const std::string& why) {
    return FileFailure(path, FileFailure::Reason::ReadFailed, "it holds no status leavemsg-admin wrote: " + why);
}

// "yyyy-mm-dd hh:mm:ss" exactly, as PWFAIL.TXT keeps its time.
bool isTimeText(std::string_view text) {
    constexpr std::string_view Pattern = "9999-99-99 99:99:99";
    if (text.size() != Pattern.size()) return false;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        const bool isDigit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (Pattern[i] == '9' ? !isDigit : text[i] != Pattern[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> whyNotStorable(const TextField& field, std::string_view text) {
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 126) {
            return "it holds a character that is not printable ASCII (codes 32-126)";
        }
        if (c == '"') return "it holds a double quote, which the file keeps its texts in (use ' instead)";
    }
    if (text.size() > field.longest) {
        return "it is longer than " + std::to_string(field.longest) + " characters, the room it has on the panel";
    }
    return std::nullopt;
}

std::optional<PresetStatus> read(const std::string& path) { return read(path, ::geteuid()); }

std::optional<PresetStatus> read(const std::string& path, uid_t user) {
    std::optional<InputFile> file;
    try {
        FileDescriptor descriptor = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
        // Whoever can write STATUS.TXT writes on the desk's screen.
        requireUnsharedFileOf(user, descriptor.get(), path);
        struct stat status {};
        if (::fstat(descriptor.get(), &status) != 0) {
            throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
        }
        if (status.st_size > LargestFile) throw damage(path, "it is larger than " + std::to_string(LargestFile) + " bytes");
        file.emplace(descriptor.release(), path);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return std::nullopt;
        throw;
    }

    std::vector<std::string> fields;
    while (std::optional<std::string> field = FieldSyntax::readField(*file)) {
        if (fields.size() == FieldCount) throw damage(path, "it has more than " + std::to_string(FieldCount) + " fields");
        fields.push_back(std::move(*field));
    }
    if (fields.size() < FieldCount) {
        throw damage(path, "it has " + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                               ", not " + std::to_string(FieldCount));
    }
    PresetStatus preset;
    for (std::size_t i = 0; i < TextFields.size(); ++i) {
        if (const auto why = whyNotStorable(TextFields[i], fields[i])) {
            throw damage(path, "the " + std::string(TextFields[i].label) + " text: " + *why);
        }
        preset.*TextFields[i].member = fields[i];
    }
    if (!isTimeText(fields.back())) throw damage(path, "its last field is no time yyyy-mm-dd hh:mm:ss");
    preset.setAt = fields.back();
    return preset;
}

void store(const std::string& path, const PresetStatus& status, std::optional<FileOwner> owner) {
    std::vector<std::string> fields;
    for (const TextField& field : TextFields) {
        const std::string& text = status.*field.member;
        if (const auto why = whyNotStorable(field, text)) {
            throw FileFailure(path, FileFailure::Reason::WriteFailed, "the " + std::string(field.label) + " text: " + *why);
        }
        fields.push_back(text);
    }
    if (!isTimeText(status.setAt)) {
        throw FileFailure(path, FileFailure::Reason::WriteFailed, "the time is not yyyy-mm-dd hh:mm:ss");
    }
    fields.push_back(status.setAt);
    const ReplacedFile replaced = replaceFileAndKeepOpen(path, FieldSyntax::fieldLine(fields), 0600, owner, false);
    if (replaced.folderFlushError != 0) {
        throw FileFailure(path, FileFailure::Reason::NotFlushed,
                          "the new status is in place but the folder could not be flushed: " +
                              describeError(replaced.folderFlushError));
    }
}

void clear(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        throw FileFailure::fromErrno(path, FileFailure::Reason::DeleteFailed, errno);
    }
}

}  // namespace leavemsg::StatusFile
