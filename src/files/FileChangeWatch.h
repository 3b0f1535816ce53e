#pragma once

#include <string>

#include "files/FileDescriptor.h"

namespace leavemsg {

// Watches a folder (inotify) for changes to one file in it: written and
// closed, renamed into place, deleted, renamed away, or its mode or owner
// changed. The descriptor becomes readable when a change comes, for a poll
// that waits on other things too; takeChanges reads what came.
class FileChangeWatch {
public:
    // Throws std::system_error when the folder cannot be watched.
    FileChangeWatch(const std::string& folder, std::string fileName);

    // Readable while changes wait to be taken.
    int descriptor() const { return watch_.get(); }

    // Reads every change waiting, without blocking, and tells whether any was
    // to the file (or changes were lost, which may have been to it).
    bool takeChanges();

private:
    FileDescriptor watch_;
    std::string fileName_;
};

}  // namespace leavemsg
