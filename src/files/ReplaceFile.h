#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/FileDescriptor.h"

namespace leavemsg {

// Puts `contents` in place of the file at `path` in one step: written to a
// temporary file beside it with the given mode, flushed, renamed over it, and
// the folder flushed so the rename lasts. The temporary has no name while it
// is written (O_TMPFILE), so a program killed meanwhile leaves nothing behind;
// where the file system has no such files, it is named "<path>.XXXXXX". On failure the temporary is removed,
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

// The same with contents of any size, written by `write` into the open
// temporary (false with errno set when it fails). An exception from it leaves
// the old file as it was, and nothing of the temporary.
using ContentsWriter = std::function<bool(int descriptor)>;
ReplacedFile replaceFileAndKeepOpen(const std::string& path, const ContentsWriter& write, mode_t mode,
                                    std::optional<FileOwner> owner, bool lockExclusively);

// Removes the named temporaries "<path>.XXXXXX" that replacing the file at
// `path` left when a program was killed in the middle of it. Only for a file
// replaced under its lock, and with the lock held (none can be in use then).
// Returns how many were removed.
int removeStaleTemporaries(const std::string& path);

}  // namespace leavemsg
