#include "admin/MessageSnapshot.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/FileFailure.h"

namespace leavemsg::admin {

FileState fileStateOf(int descriptor, const std::string& path) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    return {static_cast<std::uint64_t>(status.st_size), status.st_dev, status.st_ino};
}

MessageSnapshot takeMessageSnapshot(const std::string& path, LockedFile::WaitLimit waitLimit) {
    MessageSnapshot snapshot;
    try {
        LockedFile locked(path, LockedFile::Purpose::Read, waitLimit);
        snapshot.state = fileStateOf(locked.descriptor(), path);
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
