#pragma once

#include <chrono>
#include <functional>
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
// forgets it. Every read and change takes the file's lock (flock, as
// LockedFile does for MESSAGE.TXT), so two desks sharing a folder, or the
// owner's tool, never lose a count between a read and a store.
namespace PasswordFailureFile {

// The most the count goes to; further failures keep it there.
inline constexpr int MostCounted = 999'999'999;
// How long another program's hold on the record is waited for; each hold
// lasts one read and one small store.
inline constexpr std::chrono::milliseconds LockWait{2000};

// The record; none at all (a count of 0) when the file does not exist, and
// nullopt when the file holds something other than a record the desk wrote.
// Read under a shared lock. Throws FileFailure (ReadFailed, Busy) when the
// file cannot be read.
std::optional<PasswordFailures> read(const std::string& path);
// The same for a file already open, read from where it stands.
std::optional<PasswordFailures> readFrom(InputFile& file);

// Changes the record under the lock, held alone from the read to the store:
// `next` is given the record as it stands (as read() gives it) and returns
// the one to store in its place (atomically, mode 0600). Throws FileFailure
// when the file cannot be opened, locked, read or stored; `next` has then
// been called only if the record was read.
using NextRecord = std::function<PasswordFailures(const std::optional<PasswordFailures>& earlier)>;
void update(const std::string& path, const NextRecord& next);

// Replaces the file atomically, mode 0600, without the lock. Throws FileFailure (WriteFailed).
void store(const std::string& path, const PasswordFailures& failures);

// Removes the file under the lock, so the count starts again from 0; a
// missing file is fine. Throws FileFailure (DeleteFailed, Busy, ...).
void clear(const std::string& path);

}  // namespace PasswordFailureFile

}  // namespace leavemsg
