// Arbitrary bytes read as PW.TXT holding a plain password: the check must
// accept exactly the first field's text. A first byte gives the length of a
// typed password taken from the bytes that follow; the rest is the file.
// Fields that start with "$" go to crypt, whose cost a stored setting picks,
// so they are left out.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/PasswordFile.h"

using namespace leavemsg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t typedLength = std::min<std::size_t>(data[0], size - 1);
    const std::string typed(reinterpret_cast<const char*>(data + 1), typedLength);
    const std::uint8_t* fileBytes = data + 1 + typedLength;
    const std::size_t fileSize = size - 1 - typedLength;

    std::optional<std::string> field;
    {
        InputFile probe(fuzzing::memoryFileOf(fileBytes, fileSize), "PW.TXT");
        field = FieldSyntax::readField(probe);
    }
    if (field && !field->empty() && field->front() == '$') return 0;

    const int descriptor = fuzzing::memoryFileOf(fileBytes, fileSize);
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    try {
        const bool matches = PasswordFile::checkPassword(typed, path);
        if (!field || matches != (typed == *field)) std::abort();
        if (!PasswordFile::checkPassword(*field, path)) std::abort();
    } catch (const FileFailure& failure) {
        if (field || failure.reason() != FileFailure::Reason::PastEnd) std::abort();
    }
    ::close(descriptor);
    return 0;
}
