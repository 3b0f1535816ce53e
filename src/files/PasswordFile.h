#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/ReplaceFile.h"

namespace leavemsg {

namespace PasswordFile {

// Reads the first field of the file afresh and tells whether the typed text
// matches it: a crypt(3) hash (a field starting with "$" that libxcrypt takes
// as a hash setting) is checked with the library, anything else is compared
// as a plain password in constant time. The file must be a regular file of
// this program's user that nobody else can write: whoever can write PW.TXT
// chooses the password. Throws FileFailure: NotFound, PastEnd (the file holds
// no field) or ReadFailed (also for a file someone else could have written).
bool checkPassword(std::string_view typed, const std::string& path = "PW.TXT");

// Replaces the file atomically with a fresh yescrypt hash of the password, as
// one quoted field line, mode 0600. A failed write leaves the old file in place
// and throws FileFailure (WriteFailed). An owner is given as replaceFile takes it.
// When only the flush of the folder fails, after the new file took the old
// one's place, the new password is in force: FileFailure NotFlushed says so.
void storePassword(std::string_view password, const std::string& path = "PW.TXT",
                   std::optional<FileOwner> owner = std::nullopt);

}  // namespace PasswordFile

}  // namespace leavemsg
