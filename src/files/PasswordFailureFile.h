#pragma once

#include <optional>
#include <string>

#include "files/InputFile.h"

namespace leavemsg {

// The wrong passwords given at the desk since the last right one.
struct PasswordFailures {
    int inARow = 0;
    std::string lastAt;  // local time of the last one, "yyyy-mm-dd hh:mm:ss"; empty when none

    friend bool operator==(const PasswordFailures&, const PasswordFailures&) = default;
};

// The desk's record of wrong passwords (PWFAIL.TXT): one line of two quoted
// fields, the count and the time of the last one. It lives in a file rather
// than in memory so that neither a start over nor a restart of the program
// forgets it.
namespace PasswordFailureFile {

// The most the count goes to; further failures keep it there.
inline constexpr int MostCounted = 999'999'999;

// The record; none at all (a count of 0) when the file does not exist, and
// nullopt when the file holds something other than a record the desk wrote.
// Throws FileFailure (ReadFailed) when the file cannot be read.
std::optional<PasswordFailures> read(const std::string& path);
// The same for a file already open, read from where it stands.
std::optional<PasswordFailures> readFrom(InputFile& file);

// Replaces the file atomically, mode 0600. Throws FileFailure (WriteFailed).
void store(const std::string& path, const PasswordFailures& failures);

// Removes the file, so the count starts again from 0; a missing file is fine.
// Throws FileFailure (DeleteFailed).
void clear(const std::string& path);

}  // namespace PasswordFailureFile

}  // namespace leavemsg
