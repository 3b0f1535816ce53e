#include "admin/MessageSnapshot.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "files/FileFailure.h"

namespace leavemsg::admin {

MessageSnapshot takeMessageSnapshot(const std::string& path) {
    // TODO(remote): the shared lock of files/
    auto file = std::make_unique<FileDescriptor>(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file->isOpen()) {
        if (errno == ENOENT) return {};
        throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    }
    struct stat status {};
    if (::fstat(file->get(), &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    MessageSnapshot snapshot;
    snapshot.length = static_cast<std::uint64_t>(status.st_size);
    snapshot.device = status.st_dev;
    snapshot.inode = status.st_ino;
    snapshot.file = std::move(file);
    return snapshot;
}

}  // namespace leavemsg::admin
