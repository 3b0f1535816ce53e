#pragma once

#include <optional>
#include <string_view>

#include "files/ReplaceFile.h"

namespace leavemsg::admin {

// Who the files that a command writes into the current folder must belong to,
// so that the desk, running as the folder's owner, can read them (they are
// written with mode 0600). As root: the folder's owner and group. As anyone
// else: the writer, which is only right in a folder of the writer's own; in
// another user's folder it throws std::runtime_error, telling to run the
// command as that user or as root, before anything is asked or written.
std::optional<FileOwner> ownerOfWrittenFiles(std::string_view fileName);

}  // namespace leavemsg::admin
