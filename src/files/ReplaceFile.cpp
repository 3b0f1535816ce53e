#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>  // mkostemp
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/RegularFile.h"

namespace leavemsg {

ReplacedFile replaceFileAndKeepOpen(const std::string& path, std::string_view contents, mode_t mode,
                                    std::optional<FileOwner> owner, bool lockExclusively) {
    std::string temporaryPath = path + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));  // mode 0600 to begin with
    if (!file.isOpen()) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);

    // The owner first: fchown may clear mode bits that fchmod then sets. No
    // other program knows the temporary's name yet, so its lock is free.
    const bool written = (!owner || ::fchown(file.get(), owner->user, owner->group) == 0) &&
                         ::fchmod(file.get(), mode) == 0 && (!lockExclusively || ::flock(file.get(), LOCK_EX) == 0) &&
                         writeFully(file.get(), contents) && ::fsync(file.get()) == 0 &&
                         ::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error);
    }
    // From here on the new file is in place, whatever the folder flush gives.
    ReplacedFile replaced{std::move(file), 0};
    if (!flushFolderOf(path)) replaced.folderFlushError = errno;
    return replaced;
}

void replaceFile(const std::string& path, std::string_view contents, mode_t mode, std::optional<FileOwner> owner) {
    const ReplacedFile replaced = replaceFileAndKeepOpen(path, contents, mode, owner, false);
    if (replaced.folderFlushError != 0) {
        throw FileFailure(path, FileFailure::Reason::NotFlushed,
                          "the new file is in place but the folder could not be flushed: " +
                              describeError(replaced.folderFlushError));
    }
}

}  // namespace leavemsg
