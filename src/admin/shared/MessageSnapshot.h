#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "files/FileDescriptor.h"
#include "files/LockedFile.h"

namespace leavemsg::admin {

// How long a command waits for another program's lock on MESSAGE.TXT (the
// desk holds it for a moment while it appends; another delete, longer).
inline constexpr std::chrono::seconds MessageFileWait{10};

// Which file a descriptor holds and how long it is.
struct FileState {
    std::uint64_t length = 0;
    dev_t device = 0;
    ino_t inode = 0;

    bool sameFileAs(const FileState& other) const { return device == other.device && inode == other.inode; }
};

// Throws FileFailure (ReadFailed), naming `path`.
FileState fileStateOf(int descriptor, const std::string& path);

// The message file as it stood at one moment when no one was changing it: an
// open descriptor and the length of its data then, up to a code 26 near the
// end that the next record would be written over. The desk writes only there
// or after the file's last whole record, and deletes or replaces a file as a
// whole, so the whole records within that length stay as they are while they
// are read, even after the lock is let go: a slow reader (a pipe to a pager)
// never holds up a visitor's message. (Only a torn message at the end, which
// the desk's next append cuts off, may read differently meanwhile.)
struct MessageSnapshot {
    FileDescriptor file;  // not open when there is no file
    FileState state;      // length: where the data ends, as above
};

// The file at `path` under a shared lock taken for a moment, or no file when
// there is none. Throws FileFailure (ReadFailed, Busy).
MessageSnapshot takeMessageSnapshot(const std::string& path, LockedFile::WaitLimit waitLimit);

}  // namespace leavemsg::admin
