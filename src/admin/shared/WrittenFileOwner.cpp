#include "admin/shared/WrittenFileOwner.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace leavemsg::admin {

namespace {

std::string userNameOf(uid_t user) {
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return "user " + std::to_string(user);
}

}  // namespace

std::optional<FileOwner> ownerOfWrittenFiles(std::string_view fileName) {
    struct stat folder{};
    if (::stat(".", &folder) != 0) {
        throw std::runtime_error(std::string("cannot look at this folder: ") + std::strerror(errno));
    }
    if (::geteuid() == 0) return FileOwner{folder.st_uid, folder.st_gid};
    if (folder.st_uid == ::geteuid()) return std::nullopt;
    // A file of ours with mode 0600 would be one the desk cannot read.
    const std::string owner = userNameOf(folder.st_uid);
    const std::string advice = folder.st_uid == 0 ? "run the command as root"
                                                  : "run the command as " + owner + " (sudo -u " + owner +
                                                        " leavemsg-admin ...) or as root";
    throw std::runtime_error("this folder belongs to " + owner + ", who could not read a " + std::string(fileName) +
                             " written by you; " + advice);
}

}  // namespace leavemsg::admin
