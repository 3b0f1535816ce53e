#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// For a file opened with O_NONBLOCK, so that the open could not wait on a
// FIFO or device: refuses it unless it is a regular file, then makes it
// blocking, as usual for files. Throws FileFailure with `failureReason`.
void acceptOpenedRegularFile(int descriptor, const std::string& path, FileFailure::Reason failureReason);

// The one way this program moves bytes between memory and a file: each goes on
// after a call that was interrupted (EINTR) or moved fewer bytes than asked,
// so no caller treats a short count or a signal its own way.
//
// Reads until `length` bytes are in or the file ends: the count read (fewer
// than `length` only at the end), or -1 with errno set.
ssize_t readFully(int descriptor, void* into, std::size_t length);
// The same from `position` on, leaving the file's offset where it was.
ssize_t preadFully(int descriptor, void* into, std::size_t length, off_t position);
// Writes all of `bytes`: false with errno set. A write that takes nothing
// counts as a full disk (ENOSPC), so it never loops.
bool writeFully(int descriptor, std::string_view bytes);
// The same at `position`, leaving the file's offset where it was.
bool pwriteFully(int descriptor, std::string_view bytes, off_t position);

// The first `limit` bytes of an open file, from where it stands, or all of it
// when it is shorter. Throws FileFailure (ReadFailed) naming `name`.
std::vector<std::uint8_t> readAtMost(int descriptor, const std::string& name, std::size_t limit);

// The whole of an open file, from where it stands, refused (FileFailure
// ReadFailed: "it is larger than N bytes, ...") when it holds more than
// `limit` bytes, so a huge or growing file never fills the memory.
std::vector<std::uint8_t> readWhole(int descriptor, const std::string& name, std::size_t limit);
// The same for a file opened by name as openRegularFile does: a FIFO, device,
// folder or link in its place is refused (NotFound when there is none).
std::vector<std::uint8_t> readWhole(const std::string& path, std::size_t limit);

// As ssh does with key files: refuses a file that someone else could have
// written, for files whose contents the desk trusts. Only the owner may write
// it, and the owner must be the user this program runs as (so root, too,
// trusts only a file of its own). Throws FileFailure (ReadFailed): "it
// belongs to another user", "others can change this file (chmod 600 ...)".
void requireOwnUnsharedFile(int descriptor, const std::string& path);
// The same for a file that must belong to the given user (the owner's tool,
// run as root, reads the files of the desk's user).
void requireUnsharedFileOf(uid_t user, int descriptor, const std::string& path);

}  // namespace leavemsg
