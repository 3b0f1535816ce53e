#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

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
void replaceFile(const std::string& path, std::string_view contents, mode_t mode,
                 std::optional<FileOwner> owner = std::nullopt);

}  // namespace leavemsg
