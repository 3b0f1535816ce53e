#pragma once

#include <stdexcept>
#include <string>

namespace leavemsg {

// A file operation that failed, with the reason in words a person understands.
// Screens that cannot handle a failure in place let it go up to the program's
// top, which reports it and ends the program (the failure stop).
class FileFailure : public std::runtime_error {
public:
    enum class Reason {
        NotFound,     // the file does not exist
        PastEnd,      // reading ran past the end of the file
        ReadFailed,   // the read itself failed
        WriteFailed,  // creating, writing or flushing failed
        DeleteFailed,
    };

    // The message reads "<file>: <what>", e.g. "MESSAGE.TXT: the disk is full".
    FileFailure(std::string fileName, Reason reason, std::string what)
        : std::runtime_error(fileName + ": " + what), fileName_(std::move(fileName)), reason_(reason) {}

    // A failure described by an errno value.
    static FileFailure fromErrno(std::string fileName, Reason reason, int errorNumber);

    const std::string& fileName() const { return fileName_; }
    Reason reason() const { return reason_; }

private:
    std::string fileName_;
    Reason reason_;
};

// An errno value in plain words: "the disk is full", "access was denied", ...
std::string describeError(int errorNumber);

}  // namespace leavemsg
