#include "files/TrustedPath.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "files/FileFailure.h"
#include "files/RegularFile.h"

namespace leavemsg {

namespace {

constexpr mode_t OthersMayWrite = S_IWGRP | S_IWOTH;

std::string modeText(mode_t mode) {
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, mode & 07777, 8).ptr;
    return "mode " + std::string(digits, end);
}

// The names of a path, in order; "." and empty names (from "//") dropped.
std::vector<std::string> namesOf(const std::string& path) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        std::string name = path.substr(at, slash - at);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        at = slash + 1;
    }
    return names;
}

// One step of a walk: the folder reached so far, its status, and how it is named.
struct Reached {
    FileDescriptor folder;
    struct stat status {};
    std::string shown;
};

Reached startOf(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    Reached start{FileDescriptor(::open(absolute ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), {},
                  absolute ? "/" : "."};
    if (!start.folder.isOpen() || ::fstat(start.folder.get(), &start.status) != 0) {
        throw PathRefused(start.shown + ": " + std::strerror(errno));
    }
    return start;
}

std::string joined(const std::string& shown, const std::string& name) {
    if (shown == "/") return "/" + name;
    if (shown == ".") return name;
    return shown + "/" + name;
}

// Why `name` in the folder reached could not be opened: a link is named as
// such. `itself` is for the very thing the caller named, which then goes
// without its path in front ("No such file or directory").
[[noreturn]] void refuseOpen(const Reached& at, const std::string& name, int error, bool itself) {
    const std::string shown = itself ? std::string("it") : joined(at.shown, name);
    struct stat status {};
    if (::fstatat(at.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        throw PathRefused(shown + (itself ? " is" : ", a part of its path, is") +
                          " a symbolic link, which is not followed as root");
    }
    throw PathRefused(itself ? std::string(std::strerror(error)) : shown + ": " + std::strerror(error));
}

Reached stepInto(const Reached& at, const std::string& name, bool itself = false) {
    Reached next{FileDescriptor(::openat(at.folder.get(), name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC)),
                 {}, joined(at.shown, name)};
    if (!next.folder.isOpen()) refuseOpen(at, name, errno, itself);
    if (::fstat(next.folder.get(), &next.status) != 0) throw PathRefused(next.shown + ": " + std::strerror(errno));
    return next;
}

bool isAmong(uid_t user, const std::vector<uid_t>& users) {
    return std::find(users.begin(), users.end(), user) != users.end();
}

bool isRootsStickyFolder(const struct stat& status) { return status.st_uid == 0 && (status.st_mode & S_ISVTX) != 0; }

}  // namespace

std::vector<uid_t> invokingUsers() {
    std::vector<uid_t> users{0, ::getuid()};
    if (const char* sudoUser = ::getenv("SUDO_UID"); sudoUser != nullptr && ::getuid() == 0) {
        const std::string_view digits(sudoUser);
        uid_t user = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), user);
        if (error == std::errc() && end == digits.data() + digits.size()) users.push_back(user);
    }
    return users;
}

FileDescriptor openWorkFolder(const std::string& path) {
    const std::vector<std::string> names = namesOf(path);
    Reached at = startOf(path);
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Whoever may write a folder on the way may put another folder in the next one's place.
        if ((at.status.st_mode & OthersMayWrite) != 0 && !isRootsStickyFolder(at.status)) {
            throw PathRefused("the folder " + at.shown + " above it can be written by others than its owner (" +
                              modeText(at.status.st_mode) + ")");
        }
        at = stepInto(at, names[k], k + 1 == names.size());
    }
    if ((at.status.st_mode & OthersMayWrite) != 0) {
        throw PathRefused("it can be written by others than its owner (" + modeText(at.status.st_mode) +
                          "); as root, leavemsg-admin works only in a folder that its owner alone can change");
    }
    return std::move(at.folder);
}

namespace {

// The folder that holds the file at `path`, walked to as openTrustedInput
// says; `fileMustBeTrusted` tells whether the file's own owner must be
// trusted. Without `judgeHolder` the holding folder itself is not judged.
Reached walkToTrustedFolder(const std::string& path, const std::vector<uid_t>& trusted, std::string& fileName,
                            bool& fileMustBeTrusted, bool judgeHolder = true) {
    const auto isTrusted = [&](uid_t user) { return isAmong(user, trusted); };
    std::vector<std::string> names = namesOf(path);
    if (names.empty()) throw PathRefused(path + ": " + std::strerror(EISDIR));
    fileName = names.back();
    names.pop_back();

    Reached at = startOf(path);
    // Whether the name looked up next must belong to a trusted user: so in a sticky folder.
    const auto judge = [&](const Reached& folder) {
        const bool othersWrite = (folder.status.st_mode & OthersMayWrite) != 0;
        if (!isTrusted(folder.status.st_uid) || (othersWrite && !isRootsStickyFolder(folder.status))) {
            throw PathRefused(path + ": the folder " + folder.shown +
                              " can be changed by another user, who could choose which file this is; "
                              "as root, give a file in a folder of your own or root's");
        }
        return othersWrite;
    };
    for (const std::string& name : names) {
        const bool nextMustBeTrusted = judge(at);
        try {
            at = stepInto(at, name);
        } catch (const PathRefused& refused) {
            throw PathRefused(path + ": " + refused.what());
        }
        if (nextMustBeTrusted && !isTrusted(at.status.st_uid)) {
            throw PathRefused(path + ": " + at.shown + " belongs to another user, in a folder anyone can write");
        }
    }
    fileMustBeTrusted = judgeHolder && judge(at);
    return at;
}

}  // namespace

void requireTrustedFolderOf(const std::string& path, const std::vector<uid_t>& trusted) {
    std::string fileName;
    bool fileMustBeTrusted = false;
    static_cast<void>(walkToTrustedFolder(path, trusted, fileName, fileMustBeTrusted, false));
}

FileDescriptor openTrustedInput(const std::string& path, const std::vector<uid_t>& trusted) {
    std::string fileName;
    bool fileMustBeTrusted = false;
    const Reached at = walkToTrustedFolder(path, trusted, fileName, fileMustBeTrusted);
    FileDescriptor file(
        ::openat(at.folder.get(), fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        const int error = errno;
        if (error == ENOENT) throw FileFailure::fromErrno(path, FileFailure::Reason::NotFound, error);
        try {
            refuseOpen(at, fileName, error, true);
        } catch (const PathRefused& refused) {
            throw PathRefused(path + ": " + refused.what());
        }
    }
    acceptOpenedRegularFile(file.get(), path, FileFailure::Reason::ReadFailed);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) throw FileFailure::fromErrno(path, FileFailure::Reason::ReadFailed, errno);
    if (fileMustBeTrusted && !isAmong(status.st_uid, trusted)) {
        throw PathRefused(path + ": it belongs to another user, in a folder anyone can write");
    }
    return file;
}

}  // namespace leavemsg
