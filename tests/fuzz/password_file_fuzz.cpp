// Arbitrary bytes read as PW.TXT, and passwords checked against it.
//
// The first byte chooses: its low 6 bits are the length of a typed password
// taken from the bytes that follow, and its top two bits the form of the file.
//   - Not both set: the rest of the bytes are PW.TXT, holding a plain
//     password. The check must accept exactly the first field's text. A first
//     field that starts with "$" goes to crypt, at a cost the field itself
//     would choose, so it is left out here.
//   - Both set: the next byte chooses a hash method, and the rest is a
//     password X. PW.TXT holds a real hash of X made by that method at its
//     lowest cost, quoted or not; X is cut to the 255 characters that the
//     desk's prompt takes. The check must accept X and, of the typed
//     passwords, only X. A hash costs up to two milliseconds (yescrypt), so
//     this form is kept to a quarter of the first bytes, and most method
//     bytes choose the cheapest method.
// The file is written to a folder of the target's own and read by name, as
// the desk reads it, so its checks of the file (regular, not writable by
// others) run too.

#include <crypt.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzFolder.h"
#include "FuzzInput.h"
#include "console/Console.h"
#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/PasswordFile.h"

using namespace leavemsg;

namespace {

constexpr std::uint8_t HashedForm = 0xC0;
constexpr std::uint8_t TypedLengthBits = 0x3F;
constexpr std::uint8_t MethodBits = 0x0F;
constexpr std::uint8_t UnquotedBit = 0x80;

struct HashMethod {
    const char* prefix;
    unsigned long cheapestCount;  // for crypt_gensalt: rounds, or their logarithm
    std::size_t longestPassword;  // beyond it the method ignores the rest
};

constexpr std::size_t NoLimit = std::size_t(-1);
constexpr HashMethod Yescrypt{"$y$", 1, NoLimit};  // the form the desk stores
constexpr HashMethod Bcrypt{"$2b$", 4, 72};        // it looks at 72 bytes only
constexpr HashMethod Sha512{"$6$", 1000, NoLimit};  // as mkpasswd makes it
constexpr HashMethod Sha256{"$5$", 1000, NoLimit};
constexpr HashMethod Md5{"$1$", 0, NoLimit};  // a legacy method still checked, and the cheapest

// The method for each value of the method byte's low 4 bits. The costlier
// methods have one value each, none of those (0, 1, 7, 8, 14, 15) that the
// fuzzer's mutations favour; the other values choose MD5.
constexpr std::array<const HashMethod*, 16> MethodOfBits = {
    &Md5, &Md5, &Md5, &Sha256, &Md5, &Yescrypt, &Md5, &Md5,
    &Md5, &Md5, &Bcrypt, &Md5, &Sha512, &Md5, &Md5, &Md5,
};

// Checks PW.TXT as the desk does, by name in the folder.
bool check(const std::string& typed) {
    const std::string path = fuzzing::fuzzFolder().file("PW.TXT");
    return PasswordFile::checkPassword(typed, path);
}

void writePasswordFile(std::string_view bytes) {
    fuzzing::fuzzFolder().write("PW.TXT", bytes);
    if (::chmod(fuzzing::fuzzFolder().file("PW.TXT").c_str(), 0600) != 0) std::abort();
}

void fuzzPlainForm(const std::string& typed, const std::uint8_t* fileBytes, std::size_t fileSize) {
    std::optional<std::string> field;
    {
        InputFile probe(fuzzing::memoryFileOf(fileBytes, fileSize), "PW.TXT");
        field = FieldSyntax::readField(probe);
    }
    if (field && !field->empty() && field->front() == '$') return;

    writePasswordFile({reinterpret_cast<const char*>(fileBytes), fileSize});
    try {
        const bool matches = check(typed);
        if (!field || matches != (typed == *field)) std::abort();
        if (!check(*field)) std::abort();
    } catch (const FileFailure& failure) {
        if (field || failure.reason() != FileFailure::Reason::PastEnd) std::abort();
    }
}

void fuzzHashedForm(std::string typed, const std::uint8_t* rest, std::size_t restSize) {
    if (restSize == 0) return;
    const HashMethod& method = *MethodOfBits[rest[0] & MethodBits];
    const bool quoted = (rest[0] & UnquotedBit) == 0;
    std::string password(reinterpret_cast<const char*>(rest + 1), restSize - 1);
    // No password is longer than the desk's prompt takes (libxcrypt makes no
    // hash at all beyond 512 bytes), nor than the method looks at.
    const std::size_t longest = std::min<std::size_t>(method.longestPassword, Console::LineLimit);
    // crypt takes C strings, and the desk never gives a NUL.
    for (std::string* text : {&password, &typed}) {
        for (char& c : *text) {
            if (c == '\0') c = '0';
        }
        if (text->size() > longest) text->resize(longest);
    }

    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(method.prefix, method.cheapestCount, nullptr, 0, setting, sizeof setting) == nullptr) {
        std::abort();
    }
    crypt_data area{};
    const char* hash = crypt_rn(password.c_str(), setting, &area, sizeof area);
    if (hash == nullptr || hash[0] == '*') std::abort();
    writePasswordFile(quoted ? FieldSyntax::fieldLine({std::string_view(hash)}) : std::string(hash) + "\r\n");

    // A stored hash of X matches X and only X.
    if (!check(password)) std::abort();
    if (check(typed) != (typed == password)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t typedLength = std::min<std::size_t>(data[0] & TypedLengthBits, size - 1);
    std::string typed(reinterpret_cast<const char*>(data + 1), typedLength);
    const std::uint8_t* rest = data + 1 + typedLength;
    const std::size_t restSize = size - 1 - typedLength;
    if ((data[0] & HashedForm) == HashedForm) {
        fuzzHashedForm(std::move(typed), rest, restSize);
    } else {
        fuzzPlainForm(typed, rest, restSize);
    }
    return 0;
}
