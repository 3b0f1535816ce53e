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

// A field as readField reads it, and whether it was closed before the data
// ended: a quoted text by its closing quote, an unquoted one by a comma or a
// line end. A field that runs to the end of the data is not closed: bytes
// written after it would read as more of it.
struct FieldReading {
    std::string text;
    bool closed = false;
};
std::optional<FieldReading> readFieldAndEnd(InputFile& file);

}  // namespace FieldSyntax

}  // namespace leavemsg
