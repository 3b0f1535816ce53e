#pragma once

#include <sys/types.h>

#include <string>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"

namespace leavemsg {

// Opens the desk's own files safely. `flags` says how (O_RDONLY, O_RDWR,
// O_WRONLY, with O_CREAT or O_APPEND as needed; `mode` is for O_CREAT). The
// file is opened without following a symbolic link in its place, without
// waiting on a FIFO or device, without becoming a controlling terminal, and
// closed on exec; then anything but a regular file is refused, so a FIFO
// named PW.TXT cannot make the program hang and a link cannot point a write
// somewhere else. The descriptor is left blocking, as usual for files.
//
// Throws FileFailure: NotFound when there is no such file, `failureReason`
// when it cannot be opened or is no regular file ("it is not a regular file",
// "it is a symbolic link, which is not followed", ...).
FileDescriptor openRegularFile(const std::string& path, int flags, FileFailure::Reason failureReason,
                               mode_t mode = 0600);

// Refuses the open file unless it is a regular file: FileFailure with
// `failureReason`. For files opened by other means (e.g. just created).
void requireRegularFile(int descriptor, const std::string& path, FileFailure::Reason failureReason);

}  // namespace leavemsg
