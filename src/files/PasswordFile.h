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
// as a plain password in constant time. Throws FileFailure: NotFound, PastEnd
// (the file holds no field) or ReadFailed.
bool checkPassword(std::string_view typed, const std::string& path = "PW.TXT");

// Replaces the file atomically with a fresh yescrypt hash of the password, as
// one quoted field line, mode 0600. A failed write leaves the old file in place
// and throws FileFailure (WriteFailed). An owner is given as replaceFile takes it.
void storePassword(std::string_view password, const std::string& path = "PW.TXT",
                   std::optional<FileOwner> owner = std::nullopt);

}  // namespace PasswordFile

}  // namespace leavemsg
