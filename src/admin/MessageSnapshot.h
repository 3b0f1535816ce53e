#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "files/FileDescriptor.h"

namespace leavemsg::admin {

// The message file as it stood at one moment when no one was writing it: an
// open descriptor and the length of its data then. The desk only ever adds
// to a file after its last whole record and deletes or replaces a file as a
// whole, so the records within that length stay as they are while they are
// read, even after the lock is let go.
struct MessageSnapshot {
    std::unique_ptr<FileDescriptor> file;
    std::uint64_t length = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// The file at `path` under a shared lock taken for a moment, or no file
// (descriptor nullptr) when there is none. Throws FileFailure.
MessageSnapshot takeMessageSnapshot(const std::string& path);

}  // namespace leavemsg::admin
