#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace leavemsg {

// A file open for reading byte by byte, closed when it goes out of scope.
// Byte 26 ends the data: peek and get report the end there as at the physical end.
class InputFile {
public:
    static constexpr int End = -1;

    // Throws FileFailure: NotFound when the file does not exist, ReadFailed otherwise.
    explicit InputFile(std::string path);
    // Takes over a descriptor already open for reading; `name` stands for the
    // file in failure reports.
    InputFile(int descriptor, std::string name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The next byte (0-255) without taking it, or End. Throws FileFailure (ReadFailed).
    int peek();
    // The next byte, taken, or End.
    int get();

    const std::string& path() const { return path_; }

private:
    bool fill();

    std::string path_;
    int descriptor_ = -1;
    std::vector<unsigned char> buffer_;
    std::size_t position_ = 0;
    bool atEnd_ = false;
};

}  // namespace leavemsg
