#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/LockedFile.h"

namespace leavemsg {

// A file open for reading byte by byte, closed when it goes out of scope.
// Byte 26 ends the data: peek and get report the end there as at the physical end.
class InputFile {
public:
    static constexpr int End = -1;

    // Opens the file as openRegularFile does: a FIFO, device, folder or link
    // in its place is refused. Throws FileFailure: NotFound when the file does
    // not exist, ReadFailed otherwise.
    explicit InputFile(std::string path);
    // Takes over a descriptor already open for reading; `name` stands for the
    // file in failure reports.
    InputFile(int descriptor, std::string name);
    // Takes over a locked file; the lock is held until this is closed.
    explicit InputFile(LockedFile&& file);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next byte (0-255) without taking it, or End. Throws FileFailure (ReadFailed).
    int peek();
    // The next byte, taken, or End.
    int get();

    // The bytes read ahead from the next one on, up to an end mark: at least
    // one unless the data is over. Taken with skip(). Throws FileFailure (ReadFailed).
    std::string_view buffered();
    // Takes `count` of the bytes that buffered() gave.
    void skip(std::size_t count) { position_ += count; }

    // How many bytes have been taken since the descriptor was taken over: at
    // the end of the data, where the data ends.
    std::uint64_t position() const { return bufferStart_ + position_; }

    const std::string& path() const { return path_; }

private:
    bool fill();

    std::string path_;
    int descriptor_ = -1;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    std::uint64_t bufferStart_ = 0;  // how many bytes came before the buffer's first
    bool atEnd_ = false;
};

}  // namespace leavemsg
