#include "files/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>  // mkostemp
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>

#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/RegularFile.h"

namespace leavemsg {

namespace {

// A temporary beside the file is named like this: the name, a dot and six letters or digits.
constexpr std::string_view TemporaryPattern = ".XXXXXX";
constexpr int MostNameAttempts = 100;

// A new file that has no name yet, in the folder of `path`: nothing is left
// behind if the program ends before it is put in place. Not open when the
// file system cannot make one.
FileDescriptor unnamedFileBeside(const std::string& path) {
    return FileDescriptor(::open(folderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

std::string randomTemporaryName(const std::string& path, std::mt19937& random) {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + '.';
    for (std::size_t i = 1; i < TemporaryPattern.size(); ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// Gives the unnamed file a temporary name beside `path` and renames it over
// `path`: the temporary name lasts for two system calls. False with errno set.
bool putUnnamedInPlace(int descriptor, const std::string& path) {
    const std::string procName = "/proc/self/fd/" + std::to_string(descriptor);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < MostNameAttempts; ++attempt) {
        const std::string temporary = randomTemporaryName(path, random);
        if (::linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            errno = error;
            return false;
        }
        return true;
    }
    errno = EEXIST;
    return false;
}

bool isTemporaryNameOf(std::string_view name, std::string_view base) {
    if (name.size() != base.size() + TemporaryPattern.size() || name.substr(0, base.size()) != base ||
        name[base.size()] != '.') {
        return false;
    }
    for (const char c : name.substr(base.size() + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

ReplacedFile replaceFileAndKeepOpen(const std::string& path, const ContentsWriter& write, mode_t mode,
                                    std::optional<FileOwner> owner, bool lockExclusively) {
    FileDescriptor file = unnamedFileBeside(path);
    std::string temporaryPath;
    if (!file.isOpen()) {
        // No unnamed files here: a named temporary, which a program killed
        // meanwhile leaves behind (removeStaleTemporaries clears those).
        temporaryPath = path + std::string(TemporaryPattern);
        file = FileDescriptor(::mkostemp(temporaryPath.data(), O_CLOEXEC));  // mode 0600 to begin with
        if (!file.isOpen()) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    }
    const auto removeTemporary = [&] {
        if (!temporaryPath.empty()) ::unlink(temporaryPath.c_str());
    };

    // The owner first: fchown may clear mode bits that fchmod then sets. No
    // other program knows the temporary yet, so its lock is free.
    bool written = false;
    try {
        written = (!owner || ::fchown(file.get(), owner->user, owner->group) == 0) && ::fchmod(file.get(), mode) == 0 &&
                  (!lockExclusively || ::flock(file.get(), LOCK_EX) == 0) && write(file.get()) &&
                  ::fsync(file.get()) == 0 &&
                  (temporaryPath.empty() ? putUnnamedInPlace(file.get(), path)
                                         : ::rename(temporaryPath.c_str(), path.c_str()) == 0);
    } catch (...) {
        removeTemporary();
        throw;
    }
    if (!written) {
        const int error = errno;
        removeTemporary();
        throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error);
    }
    // From here on the new file is in place, whatever the folder flush gives.
    ReplacedFile replaced{std::move(file), 0};
    if (!flushFolderOf(path)) replaced.folderFlushError = errno;
    return replaced;
}

ReplacedFile replaceFileAndKeepOpen(const std::string& path, std::string_view contents, mode_t mode,
                                    std::optional<FileOwner> owner, bool lockExclusively) {
    return replaceFileAndKeepOpen(
        path, [contents](int descriptor) { return writeFully(descriptor, contents); }, mode, owner, lockExclusively);
}

void replaceFile(const std::string& path, std::string_view contents, mode_t mode, std::optional<FileOwner> owner) {
    const ReplacedFile replaced = replaceFileAndKeepOpen(path, contents, mode, owner, false);
    if (replaced.folderFlushError != 0) {
        throw FileFailure(path, FileFailure::Reason::NotFlushed,
                          "the new file is in place but the folder could not be flushed: " +
                              describeError(replaced.folderFlushError));
    }
}

int removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryNameOf(entry->d_name, base)) continue;
        const std::string name = folder + '/' + entry->d_name;
        struct stat status {};
        if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::unlink(name.c_str()) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

}  // namespace leavemsg
