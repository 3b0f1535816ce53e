#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "admin/AdminCommands.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"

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

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

}  // namespace leavemsg::admin
