#include "files/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"

namespace leavemsg {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each attempt follows a file that was replaced or removed while the last one
// waited; so many in a row means something keeps changing it.
constexpr int MostOpenAttempts = 100;
// A bounded wait asks again after these pauses, growing from the first to the longest.
constexpr milliseconds FirstPause{1};
constexpr milliseconds LongestPause{50};

FileFailure::Reason failureReasonOf(LockedFile::Purpose purpose) {
    return purpose == LockedFile::Purpose::Read ? FileFailure::Reason::ReadFailed : FileFailure::Reason::WriteFailed;
}

// Takes the lock, waiting as long as it takes or up to the deadline. False
// with errno set; EWOULDBLOCK when the deadline passed.
bool takeLock(int descriptor, int operation, std::optional<Clock::time_point> deadline) {
    if (!deadline) {
        while (::flock(descriptor, operation) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }
    milliseconds pause = FirstPause;
    for (;;) {
        if (::flock(descriptor, operation | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        const Clock::time_point now = Clock::now();
        if (now >= *deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, *deadline - now));
        pause = std::min(pause * 2, LongestPause);
    }
}

// Whether the name still stands for the open file, and not for a file put in
// its place or for nothing.
bool nameStandsFor(int descriptor, const std::string& path, FileFailure::Reason failureReason) {
    struct stat opened {};
    struct stat named {};
    if (::fstat(descriptor, &opened) != 0) throw FileFailure::fromErrno(path, failureReason, errno);
    if (::lstat(path.c_str(), &named) != 0) {
        if (errno == ENOENT) return false;
        throw FileFailure::fromErrno(path, failureReason, errno);
    }
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The file for appending, made (mode 0600) when there is none. An empty
// descriptor when another program made one first: then it is opened as theirs.
FileDescriptor openOrCreate(const std::string& path, bool& created) {
    created = false;
    try {
        return openRegularFile(path, O_RDWR, FileFailure::Reason::WriteFailed);
    } catch (const FileFailure& failure) {
        if (failure.reason() != FileFailure::Reason::NotFound) throw;
    }
    // O_EXCL: a link left in the file's place is not followed to make its target.
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.isOpen()) {
        if (errno == EEXIST) return FileDescriptor();
        throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    }
    created = true;
    if (!flushFolderOf(path)) {
        throw FileFailure(path, FileFailure::Reason::WriteFailed,
                          "the file was created but its folder could not be flushed: " + describeError(errno));
    }
    return file;
}

std::string waitText(milliseconds wait) {
    if (wait.count() % 1000 == 0) {
        const auto seconds = wait.count() / 1000;
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    return std::to_string(wait.count()) + " ms";
}

}  // namespace

LockedFile::LockedFile(std::string path, Purpose purpose, WaitLimit waitLimit)
    : path_(std::move(path)), purpose_(purpose) {
    const FileFailure::Reason failureReason = failureReasonOf(purpose);
    const int operation = purpose == Purpose::Read ? LOCK_SH : LOCK_EX;
    std::optional<Clock::time_point> deadline;
    if (waitLimit) deadline = Clock::now() + *waitLimit;

    for (int attempt = 0; attempt < MostOpenAttempts; ++attempt) {
        FileDescriptor file;
        bool created = false;
        if (purpose == Purpose::Append) {
            file = openOrCreate(path_, created);
            if (!file.isOpen()) continue;
        } else {
            file = openRegularFile(path_, O_RDONLY, failureReason);
        }
        if (!takeLock(file.get(), operation, deadline)) {
            if (errno == EWOULDBLOCK && waitLimit) {
                throw FileFailure(path_, FileFailure::Reason::Busy,
                                  "another program holds the file (waited " + waitText(*waitLimit) + ")");
            }
            throw FileFailure::fromErrno(path_, failureReason, errno);
        }
        if (nameStandsFor(file.get(), path_, failureReason)) {
            file_ = std::move(file);
            created_ = created;
            return;
        }
        // Replaced or removed while this waited: the next attempt opens what
        // the name stands for now (for Read and Replace, NotFound when nothing).
    }
    throw FileFailure(path_, failureReason, "the file kept being replaced while it was opened");
}

void LockedFile::replaceContents(std::string_view contents) {
    replaceContents([contents](int descriptor) { return writeFully(descriptor, contents); });
}

void LockedFile::replaceContents(const std::function<bool(int descriptor)>& write) {
    if (purpose_ == Purpose::Read) throw std::logic_error("a file locked for reading cannot be replaced");
    struct stat old {};
    if (::fstat(file_.get(), &old) != 0) throw FileFailure::fromErrno(path_, FileFailure::Reason::WriteFailed, errno);
    std::optional<FileOwner> owner;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) owner = FileOwner{old.st_uid, old.st_gid};

    ReplacedFile replaced = replaceFileAndKeepOpen(path_, write, old.st_mode & 0777, owner, true);
    file_ = std::move(replaced.file);  // closing the old file lets its lock go; nobody needs it now
    if (replaced.folderFlushError != 0) {
        throw FileFailure(path_, FileFailure::Reason::NotFlushed,
                          "the new file is in place but the folder could not be flushed: " +
                              describeError(replaced.folderFlushError));
    }
}

void LockedFile::remove() {
    if (purpose_ == Purpose::Read) throw std::logic_error("a file locked for reading cannot be removed");
    if (::unlink(path_.c_str()) != 0) throw FileFailure::fromErrno(path_, FileFailure::Reason::DeleteFailed, errno);
}

}  // namespace leavemsg
