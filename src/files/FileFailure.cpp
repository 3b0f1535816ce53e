#include "files/FileFailure.h"

#include <cerrno>
#include <cstring>

namespace leavemsg {

std::string describeError(int errorNumber) {
    switch (errorNumber) {
        case ENOENT: return "the file was not found";
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EACCES:
        case EPERM: return "access was denied";
        case EROFS: return "the disk is write-protected (read-only file system)";
        case EISDIR: return "it is a directory, not a file";
        case ENOTDIR: return "a part of its path is not a directory";
        case EMFILE:
        case ENFILE: return "no free file handle";
        case EIO: return "an input/output error occurred";
        case EFBIG: return "the file is too large";
        case ELOOP: return "it is a symbolic link, which is not followed";
        case ENXIO: return "it is not a regular file";
        default: return std::strerror(errorNumber);
    }
}

FileFailure FileFailure::fromErrno(std::string fileName, Reason reason, int errorNumber) {
    return FileFailure(std::move(fileName), reason, describeError(errorNumber));
}

}  // namespace leavemsg
