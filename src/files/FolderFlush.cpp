#include "files/FolderFlush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileDescriptor.h"

namespace leavemsg {

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool flushFolderOf(const std::string& path) {
    FileDescriptor folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) return false;
    return ::fsync(folder.get()) == 0 || errno == EINVAL;
}

}  // namespace leavemsg
