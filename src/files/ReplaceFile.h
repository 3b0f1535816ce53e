#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/FileDescriptor.h"

namespace leavemsg {

// Puts `contents` in place of the file at `path` in one step: written to a
// temporary file beside it with the given mode, flushed, renamed over it, and
// the folder flushed so the rename lasts. On failure the temporary is removed,
// the old file stays as it was, and FileFailure (WriteFailed) is thrown.
// With an owner (only root may give files away), the temporary is given to
// that user and group before it takes the old file's place.
struct FileOwner {
    uid_t user;
    gid_t group;
};
//
// A failed flush of the folder comes after the rename, when the new file is
// already in place: that is FileFailure NotFlushed, whose text says so.
void replaceFile(const std::string& path, std::string_view contents, mode_t mode,
                 std::optional<FileOwner> owner = std::nullopt);

// The same steps for a caller that must go on holding the new file, e.g.
// under its lock. With `lockExclusively` the new file is locked (flock
// LOCK_EX) before it takes the old one's place, so no other program finds it
// unlocked. A failed folder flush is not thrown but handed back, as the errno
// value in `folderFlushError` (0 when the folder was flushed).
struct ReplacedFile {
    FileDescriptor file;  // the new file, open for reading and writing
    int folderFlushError = 0;
};
ReplacedFile replaceFileAndKeepOpen(const std::string& path, std::string_view contents, mode_t mode,
                                    std::optional<FileOwner> owner, bool lockExclusively);

}  // namespace leavemsg
