#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <stdlib.h>  // mkostemp
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"

namespace leavemsg {

namespace {

// The folder that holds `path`, for flushing its entries.
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// Makes the rename itself durable. A folder that cannot be flushed at all
// (EINVAL) has nothing to flush.
bool flushFolder(const std::string& folder) {
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen()) return false;
    return ::fsync(descriptor.get()) == 0 || errno == EINVAL;
}

}  // namespace

void replaceFile(const std::string& path, std::string_view contents, mode_t mode,
                 std::optional<FileOwner> owner) {
    const auto failure = [&](int error) {
        return FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error);
    };
    std::string temporaryPath = path + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));  // mode 0600 to begin with
    if (!file.isOpen()) throw failure(errno);

    // The owner first: fchown may clear mode bits that fchmod then sets.
    const bool written = (!owner || ::fchown(file.get(), owner->user, owner->group) == 0) &&
                         ::fchmod(file.get(), mode) == 0 && writeAll(file.get(), contents) &&
                         ::fsync(file.get()) == 0 && file.close() &&
                         ::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!written) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        throw failure(error);
    }
    if (!flushFolder(folderOf(path))) throw failure(errno);
}

}  // namespace leavemsg
