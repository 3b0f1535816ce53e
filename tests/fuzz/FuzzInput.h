#pragma once
// Fuzz input as an open file: an anonymous file in memory holding the bytes.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace leavemsg::fuzzing {

// A descriptor of a memory file holding the bytes, read from the start.
inline int memoryFileOf(const std::uint8_t* data, std::size_t size) {
    const int descriptor = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (descriptor < 0) std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, data + written, size - written);
        if (count <= 0) std::abort();
        written += static_cast<std::size_t>(count);
    }
    if (::lseek(descriptor, 0, SEEK_SET) != 0) std::abort();
    return descriptor;
}

}  // namespace leavemsg::fuzzing
