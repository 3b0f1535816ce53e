/*
 * Gives the admin commands their help output, their error lines with matching exit statuses, and
 * their way of reading input files. Help goes to standard output with status 0; both kinds of
 * error go to standard error. readInputFile takes its descriptor from openInputFile, so it reads
 * only what passed the checks there.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "admin/shared/CommandSupport.h"
#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"
#include "files/TrustedPath.h"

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

FileDescriptor openInputFile(const std::string& path) {
    if (::geteuid() == 0) return openTrustedInput(path, invokingUsers());
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the check on the
    // opened descriptor below can refuse it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        // Kept before a later call can change errno.
        const int error = errno;
        throw FileFailure::fromErrno(path, error == ENOENT ? FileFailure::Reason::NotFound
                                                           : FileFailure::Reason::ReadFailed, error);
    }
    acceptOpenedRegularFile(file.get(), path, FileFailure::Reason::ReadFailed);
    return file;
}

std::vector<std::uint8_t> readInputFile(const std::string& path, std::size_t limit) {
    const FileDescriptor file = openInputFile(path);
    return readWhole(file.get(), path, limit);
}

}  // namespace leavemsg::admin
