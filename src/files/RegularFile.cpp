/*
 * Opens files so that just regular ones get through, and moves bytes in loops that hide short
 * counts and interrupted calls. The open path goes from openRegularFile to acceptOpenedRegularFile
 * to requireRegularFile, each check made on the descriptor. The read and write functions pass a
 * small system-call wrapper to one shared loop per direction, and the readers into vectors build
 * on readFully. The ownership checks stand apart: a caller runs them on a file it has already
 * opened.
 */
#include "files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace leavemsg {

namespace {

constexpr const char* NotARegularFile = "it is not a regular file";

}  // namespace

void requireRegularFile(int descriptor, const std::string& path, FileFailure::Reason failureReason) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, failureReason, errno);
    // A directory is reported as EISDIR, while other kinds that are not regular files get the
    // fixed text.
    if (S_ISDIR(status.st_mode)) throw FileFailure::fromErrno(path, failureReason, EISDIR);
    if (!S_ISREG(status.st_mode)) throw FileFailure(path, failureReason, NotARegularFile);
}

FileDescriptor openRegularFile(const std::string& path, int flags, FileFailure::Reason failureReason, mode_t mode) {
    FileDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (!file.isOpen()) {
        // Copied at once, because later library calls may overwrite errno. A missing file is then
        // reported as NotFound whatever failureReason the caller gave.
        const int error = errno;
        if (error == ENOENT) throw FileFailure::fromErrno(path, FileFailure::Reason::NotFound, error);
        // A FIFO without a reader, opened for writing, or a socket.
        if (error == ENXIO) throw FileFailure(path, failureReason, NotARegularFile);
        throw FileFailure::fromErrno(path, failureReason, error);
    }
    acceptOpenedRegularFile(file.get(), path, failureReason);
    return file;
}

void acceptOpenedRegularFile(int descriptor, const std::string& path, FileFailure::Reason failureReason) {
    // The kind is checked while the descriptor is still non-blocking, so a FIFO or device is
    // refused before the flag is cleared.
    requireRegularFile(descriptor, path, failureReason);
    // O_NONBLOCK was only there so that the open could not hang.
    const int statusFlags = ::fcntl(descriptor, F_GETFL);
    // The flags just read are written back minus one bit, because F_SETFL replaces the whole set:
    // passing a bare 0 would also drop O_APPEND.
    if (statusFlags < 0 || ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        throw FileFailure::fromErrno(path, failureReason, errno);
    }
}

namespace {

// Repeats one read until the length is read or the data ends: a short count
// goes on where it stopped, an interrupted call is tried again. `transfer` is
// called with where to go on, how much is left and how much is done.
template <typename Transfer>
ssize_t readAll(unsigned char* into, std::size_t length, Transfer transfer) {
    std::size_t got = 0;
    while (got < length) {
        // For a length of 10, calls giving 4, then EINTR, then 6 take got from 0 to 4, leave it
        // there, and end at 10.
        const ssize_t count = transfer(into + got, length - got, got);
        if (count < 0 && errno == EINTR) continue;
        // Bytes read before the failure are not reported, though they may already be in the buffer
        // and, for plain reads, have moved the file's offset.
        if (count < 0) return -1;
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(got);
}

// The same for writes, where a call that takes nothing is a full disk.
template <typename Transfer>
bool writeAll(std::string_view bytes, Transfer transfer) {
    // Empty input makes no call and succeeds. After a failure some leading bytes may already be in
    // the file, and the result does not say how many.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = transfer(bytes.data() + done, bytes.size() - done, done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        // A call that returns 0 does not set errno, so a value is put there for the caller to
        // report.
        if (count == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

ssize_t readFully(int descriptor, void* into, std::size_t length) {
    return readAll(static_cast<unsigned char*>(into), length,
                   [descriptor](unsigned char* at, std::size_t left, std::size_t) { return ::read(descriptor, at, left); });
}

ssize_t preadFully(int descriptor, void* into, std::size_t length, off_t position) {
    return readAll(static_cast<unsigned char*>(into), length,
                   [descriptor, position](unsigned char* at, std::size_t left, std::size_t done) {
                       // pread does not move the file's offset, so progress is added by hand: from
                       // position 100, after 30 bytes, the next call reads at 130.
                       return ::pread(descriptor, at, left, position + static_cast<off_t>(done));
                   });
}

bool writeFully(int descriptor, std::string_view bytes) {
    return writeAll(bytes, [descriptor](const char* at, std::size_t left, std::size_t) { return ::write(descriptor, at, left); });
}

bool pwriteFully(int descriptor, std::string_view bytes, off_t position) {
    return writeAll(bytes, [descriptor, position](const char* at, std::size_t left, std::size_t done) {
        return ::pwrite(descriptor, at, left, position + static_cast<off_t>(done));
    });
}

std::vector<std::uint8_t> readAtMost(int descriptor, const std::string& name, std::size_t limit) {
    // In blocks, so a short file costs little however high the limit.
    constexpr std::size_t BlockSize = 65536;
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < limit) {
        const std::size_t had = bytes.size();
        // A limit of 100000 gives reads of at most 65536 and then 34464 bytes, so the vector never
        // grows past the limit.
        const std::size_t wanted = std::min(BlockSize, limit - had);
        bytes.resize(had + wanted);
        const ssize_t count = readFully(descriptor, bytes.data() + had, wanted);
        if (count < 0) throw FileFailure::fromErrno(name, FileFailure::Reason::ReadFailed, errno);
        // Cuts off the zero bytes that resize added beyond what was read.
        bytes.resize(had + static_cast<std::size_t>(count));
        // readFully falls short just at the end of the file, so a short block ends the loop. A
        // file of exactly 65536 bytes under a higher limit takes one more read, which gives 0.
        if (static_cast<std::size_t>(count) < wanted) break;
    }
    return bytes;
}

// With a limit of 10 up to 11 bytes are read: 10 pass, 11 throw. At SIZE_MAX adding one would wrap
// to 0 and read nothing, so the limit is used as it is.
std::vector<std::uint8_t> readWhole(int descriptor, const std::string& name, std::size_t limit) {
    // One byte past the limit tells a file that is too large from one that just fits.
    const std::size_t mostRead = limit == SIZE_MAX ? limit : limit + 1;
    std::vector<std::uint8_t> bytes = readAtMost(descriptor, name, mostRead);
    if (bytes.size() > limit) {
        throw FileFailure(name, FileFailure::Reason::ReadFailed,
                          "it is larger than " + std::to_string(limit) + " bytes, the most this reads");
    }
    return bytes;
}

std::vector<std::uint8_t> readWhole(const std::string& path, std::size_t limit) {
    const FileDescriptor file = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
    return readWhole(file.get(), path, limit);
}

void requireOwnUnsharedFile(int descriptor, const std::string& path) {
    // The effective user is the one the system checks file access against, which can differ from
    // the real user in a set-user-ID program.
    requireUnsharedFileOf(::geteuid(), descriptor, path);
}

void requireUnsharedFileOf(uid_t user, int descriptor, const std::string& path) {
    struct stat status {};
    // Owner and mode come from the open descriptor, so they describe the very file that will be
    // read even if the path is renamed meanwhile; the path serves just for messages.
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    if (status.st_uid != user) {
        throw FileFailure(path, FileFailure::Reason::ReadFailed, "it belongs to another user");
    }
    // Just the write bits of group and others count: mode 0644 passes, while 0660 leaves 0020 and
    // is refused.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw FileFailure(path, FileFailure::Reason::ReadFailed, "others can change this file (chmod 600 " + path + ")");
    }
}

}  // namespace leavemsg
