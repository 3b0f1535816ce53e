// The start-up check that a visitor's message will have somewhere to go.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileFailure.h"
#include "files/FolderFlush.h"
#include "files/MessageFile.h"
#include "files/RegularFile.h"

namespace leavemsg::MessageFile {

void checkAppendable(const std::string& path) {
    try {
        // An append opens the file this way; opening it without writing
        // leaves its bytes and times as they are.
        openRegularFile(path, O_RDWR, FileFailure::Reason::WriteFailed);
        return;
    } catch (const FileFailure& failure) {
        if (failure.reason() != FileFailure::Reason::NotFound) throw;
    }
    // Missing: the first message makes it, so its folder must take a new file.
    // Asked of the folder rather than tried, so that nothing there changes.
    if (::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        throw FileFailure(path, FileFailure::Reason::WriteFailed, "it cannot be created: " + describeError(errno));
    }
}

}  // namespace leavemsg::MessageFile
