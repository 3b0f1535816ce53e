// Arbitrary bytes read as PWFAIL.TXT: the reader either tells them apart as no
// record of the desk's, or gives a count and a time in the desk's own form
// whose stored line reads back unchanged. Bytes in memory never make it throw.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "files/FieldSyntax.h"
#include "files/InputFile.h"
#include "files/PasswordFailureFile.h"

using namespace leavemsg;

namespace {

bool inTheDesksForm(const PasswordFailures& failures) {
    if (failures.inARow < 0 || failures.inARow > PasswordFailureFile::MostCounted) return false;
    if (failures.lastAt.size() != 19) return false;
    for (const char c : failures.lastAt) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '-' && c != ' ' && c != ':') return false;
    }
    return true;
}

std::optional<PasswordFailures> readFromMemory(const std::string& bytes) {
    InputFile file(fuzzing::memoryFileOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   "PWFAIL.TXT");
    return PasswordFailureFile::readFrom(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<PasswordFailures> failures =
        readFromMemory(std::string(reinterpret_cast<const char*>(data), size));
    if (!failures) return 0;
    if (!inTheDesksForm(*failures)) std::abort();

    // The line the desk would store for it (store writes this line in one
    // step, and is left out here for its flushes) reads back the same.
    const std::string line = FieldSyntax::fieldLine({std::to_string(failures->inARow), failures->lastAt});
    if (readFromMemory(line) != failures) std::abort();
    return 0;
}
