#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/InputFile.h"

namespace leavemsg {

// The quoted-field syntax of MESSAGE.TXT and PW.TXT.
namespace FieldSyntax {

// One line: each text in double quotes, unchanged, separated by single commas,
// ending with CR LF. An empty text is two double quotes.
std::string fieldLine(std::span<const std::string> texts);
std::string fieldLine(std::initializer_list<std::string_view> texts);

// The next field of the file, wherever its line breaks fall, or nullopt when
// no data is left before the field begins. The data ends at the physical end
// or at the first byte of code 26. Throws FileFailure when a read fails.
std::optional<std::string> readField(InputFile& file);

}  // namespace FieldSyntax

}  // namespace leavemsg
