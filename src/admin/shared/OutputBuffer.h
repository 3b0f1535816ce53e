#pragma once

#include <string>

namespace leavemsg::admin {

// Text for a descriptor (standard output by default), gathered and written in
// large blocks. Whatever is left is written by flush(); the destructor does not
// write, so a failure is always reported by the caller.
class OutputBuffer {
public:
    explicit OutputBuffer(int descriptor = 1, std::string name = "standard output");

    // The text to append to; call written() after appending.
    std::string& text() { return text_; }
    // Writes out once a block is full. Throws FileFailure (WriteFailed).
    void written() {
        if (text_.size() >= BlockSize) flush();
    }
    // Writes out everything gathered. Throws FileFailure (WriteFailed).
    void flush();

private:
    static constexpr std::size_t BlockSize = 64 * 1024;

    int descriptor_;
    std::string name_;
    std::string text_;
};

}  // namespace leavemsg::admin
