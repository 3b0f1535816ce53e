#include "admin/OutputBuffer.h"

#include <unistd.h>

#include <cerrno>

#include "files/FileFailure.h"

namespace leavemsg::admin {

OutputBuffer::OutputBuffer(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {
    text_.reserve(BlockSize + BlockSize / 2);
}

void OutputBuffer::flush() {
    std::size_t done = 0;
    while (done < text_.size()) {
        const ssize_t count = ::write(descriptor_, text_.data() + done, text_.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            const int error = errno;
            text_.clear();
            throw FileFailure::fromErrno(name_, FileFailure::Reason::WriteFailed, error);
        }
        done += static_cast<std::size_t>(count);
    }
    text_.clear();
}

}  // namespace leavemsg::admin
