#pragma once
// What the file tests share: the scratch folder, and a cap on the size of
// files written.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "support/ScratchFolder.h"

namespace leavemsg::testing {

// While it lives, a write that would make any file larger than `bytes` fails
// with EFBIG, as on a disk that fills up in the middle of a write. This works
// for root too, unlike permissions.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

inline bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace leavemsg::testing
