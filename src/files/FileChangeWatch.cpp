#include "files/FileChangeWatch.h"

#include <sys/inotify.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace leavemsg {

namespace {

// A new file put in place by a rename (as replaceFile does) or written where
// it stands, a removal, and a chmod or chown that may make it untrusted.
constexpr std::uint32_t WatchedChanges =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;

}  // namespace

FileChangeWatch::FileChangeWatch(const std::string& folder, std::string fileName)
    : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), fileName_(std::move(fileName)) {
    if (!watch_.isOpen()) throw std::system_error(errno, std::generic_category(), "cannot watch " + folder);
    if (::inotify_add_watch(watch_.get(), folder.c_str(), WatchedChanges | IN_ONLYDIR) < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot watch " + folder);
    }
}

bool FileChangeWatch::takeChanges() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watch_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return changed;  // EAGAIN: nothing more waits
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            if ((event.mask & IN_Q_OVERFLOW) != 0) changed = true;
            if (event.len > 0 && fileName_ == name) changed = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

}  // namespace leavemsg
