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
        ReadFailed,   // opening or reading failed, or it is no file to read
        WriteFailed,  // creating, writing or flushing failed
        DeleteFailed,
        Busy,         // another program held the file's lock for longer than the caller would wait
        NotFlushed,   // the change is in place, but the folder holding it could not be flushed
    };

    // The message reads "<file>: <what>", e.g. "MESSAGE.TXT: the disk is full".
    FileFailure(std::string fileName, Reason reason, std::string what)
        : std::runtime_error(fileName + ": " + what),
          fileName_(std::move(fileName)),
          detail_(std::move(what)),
          reason_(reason) {}

    // A failure described by an errno value.
    static FileFailure fromErrno(std::string fileName, Reason reason, int errorNumber);

    const std::string& fileName() const { return fileName_; }
    // The message without the file's name in front.
    const std::string& detail() const { return detail_; }
    Reason reason() const { return reason_; }

private:
    std::string fileName_;
    std::string detail_;
    Reason reason_;
};

// An errno value in plain words: "the disk is full", "access was denied", ...
std::string describeError(int errorNumber);

}  // namespace leavemsg
