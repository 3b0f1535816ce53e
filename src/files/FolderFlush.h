#pragma once

#include <string>

namespace leavemsg {

// The folder that holds `path`: "." for a bare name.
std::string folderOf(const std::string& path);

// Flushes the folder that holds `path`, so that a file created, renamed or
// removed there stays so after a crash. False with errno set on failure; a
// folder that cannot be flushed at all (EINVAL) has nothing to flush.
bool flushFolderOf(const std::string& path);

}  // namespace leavemsg
