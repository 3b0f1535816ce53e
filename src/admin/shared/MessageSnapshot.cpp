#include "admin/shared/MessageSnapshot.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "files/FileFailure.h"
#include "files/MessageFile.h"
#include "files/RecordScanner.h"
#include "files/RegularFile.h"

namespace leavemsg::admin {

FileState fileStateOf(int descriptor, const std::string& path) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    return {static_cast<std::uint64_t>(status.st_size), status.st_dev, status.st_ino};
}

namespace {

using MessageFile::MarkSearchLength;

// Where the data of the file ends for good: at a code 26 within its last
// bytes, which the next record may be written over, or else at its end.
std::uint64_t stableDataLength(int descriptor, const std::string& path, std::uint64_t length) {
    const std::uint64_t tailStart = length > MarkSearchLength ? length - MarkSearchLength : 0;
    std::array<char, MarkSearchLength> tail{};
    const ssize_t count =
        preadFully(descriptor, tail.data(), static_cast<std::size_t>(length - tailStart), static_cast<off_t>(tailStart));
    if (count < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    const std::string_view bytes(tail.data(), static_cast<std::size_t>(count));
    return tailStart + dataBeforeEndMark(bytes).size();
}

}  // namespace

MessageSnapshot takeMessageSnapshot(const std::string& path, LockedFile::WaitLimit waitLimit) {
    MessageSnapshot snapshot;
    try {
        LockedFile locked(path, LockedFile::Purpose::Read, waitLimit);
        snapshot.state = fileStateOf(locked.descriptor(), path);
        snapshot.state.length = stableDataLength(locked.descriptor(), path, snapshot.state.length);
        snapshot.file = locked.release();
    } catch (const FileFailure& failure) {
        if (failure.reason() == FileFailure::Reason::NotFound) return snapshot;  // no file
        throw;
    }
    // The length is taken; reading goes on without the lock, in the same file.
    ::flock(snapshot.file.get(), LOCK_UN);
    return snapshot;
}

}  // namespace leavemsg::admin
