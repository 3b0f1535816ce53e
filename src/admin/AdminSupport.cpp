#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "admin/AdminCommands.h"
#include "messages/FileFailure.h"

namespace leavemsg::admin {

bool asksForHelp(const Arguments& arguments) {
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") return true;
    }
    return false;
}

int showHelp(std::string_view helpText) {
    std::cout << helpText;
    return 0;
}

int usageError(std::string_view command, std::string_view problem) {
    std::cerr << "leavemsg-admin " << command << ": " << problem << " (try leavemsg-admin " << command
              << " --help)\n";
    return 2;
}

int failure(std::string_view command, std::string_view reason) {
    std::cerr << "leavemsg-admin " << command << ": " << reason << "\n";
    return 1;
}

namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    // Closes now, so that a failing close can be reported.
    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        const int error = errno;
        throw FileFailure::fromErrno(path, error == ENOENT ? FileFailure::Reason::NotFound
                                                           : FileFailure::Reason::ReadFailed, error);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

void replaceFile(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string temporary = path + ".XXXXXX";
    Descriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) throw FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, errno);
    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return FileFailure::fromErrno(path, FileFailure::Reason::WriteFailed, error);
    };
    if (::fchmod(file.get(), static_cast<mode_t>(mode)) != 0) throw fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw fail(errno);
        written += static_cast<std::size_t>(put);
    }
    if (::fsync(file.get()) != 0) throw fail(errno);
    if (!file.close()) throw fail(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) throw fail(errno);
}

}  // namespace leavemsg::admin
