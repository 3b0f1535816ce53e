#include "files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace leavemsg {

namespace {

constexpr const char* NotARegularFile = "it is not a regular file";

}  // namespace

void requireRegularFile(int descriptor, const std::string& path, FileFailure::Reason failureReason) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, failureReason, errno);
    if (S_ISDIR(status.st_mode)) throw FileFailure::fromErrno(path, failureReason, EISDIR);
    if (!S_ISREG(status.st_mode)) throw FileFailure(path, failureReason, NotARegularFile);
}

FileDescriptor openRegularFile(const std::string& path, int flags, FileFailure::Reason failureReason, mode_t mode) {
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (!file.isOpen()) {
        const int error = errno;
        if (error == ENOENT) throw FileFailure::fromErrno(path, FileFailure::Reason::NotFound, error);
        // A FIFO without a reader, opened for writing, or a socket.
        if (error == ENXIO) throw FileFailure(path, failureReason, NotARegularFile);
        throw FileFailure::fromErrno(path, failureReason, error);
    }
    requireRegularFile(file.get(), path, failureReason);
    // O_NONBLOCK was only there so that the open could not hang.
    const int statusFlags = ::fcntl(file.get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(file.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        throw FileFailure::fromErrno(path, failureReason, errno);
    }
    return file;
}

}  // namespace leavemsg
