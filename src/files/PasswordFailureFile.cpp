#include "files/PasswordFailureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string_view>

#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/LockedFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg::PasswordFailureFile {

namespace {

constexpr std::size_t MostCountDigits = 9;
// The desk's record is 35 bytes at most; a file far larger is no record of
// its, and is not read through at each wrong password.
constexpr off_t MostRecordBytes = 4096;

bool tooLargeForARecord(int descriptor, const std::string& path) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    return status.st_size > MostRecordBytes;
}

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// "yyyy-mm-dd hh:mm:ss" exactly: digits where the pattern has 9. Nothing else
// is passed on, so a damaged file cannot put control bytes on a terminal.
bool isTimeText(std::string_view text) {
    constexpr std::string_view Pattern = "9999-99-99 99:99:99";
    if (text.size() != Pattern.size()) return false;
    for (std::size_t i = 0; i < Pattern.size(); ++i) {
        const bool digitWanted = Pattern[i] == '9';
        const bool isDigit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (digitWanted ? !isDigit : text[i] != Pattern[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<PasswordFailures> read(const std::string& path) {
    std::optional<LockedFile> locked;
    try {
        locked.emplace(path, LockedFile::Purpose::Read, LockWait);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return PasswordFailures{};
        throw;
    }
    if (tooLargeForARecord(locked->descriptor(), path)) return std::nullopt;
    InputFile file(std::move(*locked));
    return readFrom(file);
}

std::optional<PasswordFailures> readFrom(InputFile& file) {
    const std::optional<std::string> count = FieldSyntax::readField(file);
    const std::optional<std::string> lastAt = FieldSyntax::readField(file);
    if (!count || !lastAt || FieldSyntax::readField(file)) return std::nullopt;
    if (count->empty() || count->size() > MostCountDigits || !allDigits(*count)) return std::nullopt;
    if (!isTimeText(*lastAt)) return std::nullopt;
    return PasswordFailures{std::stoi(*count), *lastAt};
}

void update(const std::string& path, const NextRecord& next) {
    LockedFile file(path, LockedFile::Purpose::Append, LockWait);
    std::optional<PasswordFailures> earlier = PasswordFailures{};
    if (!file.created() && tooLargeForARecord(file.descriptor(), path)) {
        earlier = std::nullopt;
    } else if (!file.created()) {
        // Read through a second descriptor, so the lock stays with `file`.
        // An empty file that another desk made a moment ago, and has not
        // stored in yet, reads as damage: a longer wait, never a shorter one.
        const int copy = ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
        InputFile input(copy, path);
        earlier = readFrom(input);
    }
    const PasswordFailures now = next(earlier);
    try {
        file.replaceContents(FieldSyntax::fieldLine({std::to_string(now.inARow), now.lastAt}));
    } catch (const FileFailure&) {
        // An empty file made just now would read as damage from then on.
        if (file.created()) {
            try {
                file.remove();
            } catch (const FileFailure&) {
            }
        }
        throw;
    }
}

void store(const std::string& path, const PasswordFailures& failures) {
    replaceFile(path, FieldSyntax::fieldLine({std::to_string(failures.inARow), failures.lastAt}), 0600);
}

void clear(const std::string& path) {
    std::optional<LockedFile> file;
    try {
        file.emplace(path, LockedFile::Purpose::Replace, LockWait);
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return;
        throw;
    }
    file->remove();
}

}  // namespace leavemsg::PasswordFailureFile
