#include "files/PasswordFile.h"

#include <crypt.h>
#include <fcntl.h>
#include <string.h>  // explicit_bzero

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "files/FieldSyntax.h"
#include "files/FileFailure.h"
#include "files/InputFile.h"
#include "files/RegularFile.h"
#include "files/ReplaceFile.h"
#include "files/SecretText.h"

namespace leavemsg::PasswordFile {

namespace {

// The stored form: yescrypt at the library's default cost, with a fresh salt.
constexpr const char* HashMethodPrefix = "$y$";

// The library's working area (about 32 KiB), zeroed before use and wiped after.
class CryptArea {
public:
    CryptArea() : data_(std::make_unique<crypt_data>()) {}
    ~CryptArea() { explicit_bzero(data_.get(), sizeof *data_); }
    CryptArea(const CryptArea&) = delete;
    CryptArea& operator=(const CryptArea&) = delete;
    crypt_data* get() { return data_.get(); }

private:
    std::unique_ptr<crypt_data> data_;
};

// Whether the texts are equal, in a time that depends on their lengths only,
// never on where they differ.
bool equalInConstantTime(std::string_view a, std::string_view b) {
    const std::size_t length = std::max(a.size(), b.size());
    unsigned difference = a.size() != b.size() ? 1U : 0U;
    for (std::size_t i = 0; i < length; ++i) {
        const auto left = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto right = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned>(left ^ right);
    }
    return difference == 0;
}

// A first field that libxcrypt takes as a hash setting is a stored hash.
bool isStoredHash(const std::string& field) {
    if (field.empty() || field.front() != '$') return false;
    const int verdict = crypt_checksalt(field.c_str());
    // Legacy and cheap methods are still computed by crypt, so they still check.
    return verdict == CRYPT_SALT_OK || verdict == CRYPT_SALT_METHOD_LEGACY || verdict == CRYPT_SALT_TOO_CHEAP;
}

bool matchesHash(std::string_view typed, const std::string& storedHash) {
    // crypt reads a C string: a typed NUL would cut the password short.
    if (typed.find('\0') != std::string_view::npos) return false;
    const SecretText password(typed);
    CryptArea area;
    const char* result = crypt_rn(password.text().c_str(), storedHash.c_str(), area.get(), sizeof(crypt_data));
    if (result == nullptr || result[0] == '*') return false;
    return equalInConstantTime(result, storedHash);
}

}  // namespace

bool checkPassword(std::string_view typed, const std::string& path) {
    SecretText field;
    {
        FileDescriptor descriptor = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
        // Whoever can write PW.TXT chooses the password.
        requireOwnUnsharedFile(descriptor.get(), path);
        InputFile file(descriptor.release(), path);
        std::optional<std::string> first = FieldSyntax::readField(file);
        if (!first) throw FileFailure(path, FileFailure::Reason::PastEnd, "reading ran past the end of the file");
        field.take(*first);
    }
    if (isStoredHash(field.text())) return matchesHash(typed, field.text());
    return equalInConstantTime(typed, field.text());
}

void storePassword(std::string_view password, const std::string& path, std::optional<FileOwner> owner) {
    // crypt reads a C string: a NUL would cut the password short unseen.
    if (password.find('\0') != std::string_view::npos) {
        throw FileFailure(path, FileFailure::Reason::WriteFailed, "the password holds a NUL character");
    }
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (crypt_gensalt_rn(HashMethodPrefix, 0, nullptr, 0, setting, sizeof setting) == nullptr) {
        throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    }
    const SecretText typed(password);
    CryptArea area;
    const char* hash = crypt_rn(typed.text().c_str(), setting, area.get(), sizeof(crypt_data));
    if (hash == nullptr || hash[0] == '*') {
        throw FileFailure(path, FileFailure::Reason::WriteFailed, "the password could not be hashed");
    }
    const SecretText line(FieldSyntax::fieldLine({std::string_view(hash)}));
    const ReplacedFile replaced = replaceFileAndKeepOpen(path, line.text(), 0600, owner, false);
    if (replaced.folderFlushError != 0) {
        throw FileFailure(path, FileFailure::Reason::NotFlushed,
                          "the new password is in place but the folder could not be flushed: " +
                              describeError(replaced.folderFlushError));
    }
}

}  // namespace leavemsg::PasswordFile
