#pragma once

#include <unistd.h>

#include <utility>

namespace leavemsg {

// An open file descriptor, closed when it goes out of scope. Closing it also
// lets go of an flock lock taken on it.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~FileDescriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (descriptor_ >= 0) ::close(descriptor_);
            descriptor_ = other.release();
        }
        return *this;
    }

    int get() const { return descriptor_; }
    bool isOpen() const { return descriptor_ >= 0; }

    // Hands the descriptor over to the caller, who closes it from now on.
    int release() { return std::exchange(descriptor_, -1); }

    // Closes now, so that a failing close can be reported; false with errno set.
    bool close() {
        const int descriptor = release();
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

}  // namespace leavemsg
