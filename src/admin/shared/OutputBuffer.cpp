/*
 * Empties the gathered text to its descriptor and turns a failed write into an exception.
 */
#include "admin/shared/OutputBuffer.h"

#include <unistd.h>

#include <cerrno>

#include "files/FileFailure.h"
#include "files/RegularFile.h"

namespace leavemsg::admin {

OutputBuffer::OutputBuffer(int descriptor, std::string name) : descriptor_(descriptor), name_(std::move(name)) {
    text_.reserve(BlockSize + BlockSize / 2);
}

void OutputBuffer::flush() {
    const bool written = writeFully(descriptor_, text_);
    const int error = errno;
    // Cleared even after a failure, so a later flush does not write these bytes again.
    text_.clear();
    if (!written) throw FileFailure::fromErrno(name_, FileFailure::Reason::WriteFailed, error);
}

}  // namespace leavemsg::admin
