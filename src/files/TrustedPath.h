#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "files/FileDescriptor.h"

namespace leavemsg {

// Opening what a command run as root is given by name, without letting
// another user turn the name against root. A user who owns a folder on the
// way could put a symbolic link where root expects a folder or a file (and
// have root write into /etc or read a private key), or swap a folder between
// root's check and its use. So, as careful root tools do, the path is walked
// from / (or from the current folder, for a relative one) one name at a
// time, each opened with openat and O_NOFOLLOW relative to the folder before
// it: no symbolic link is followed anywhere, and each folder is judged by the
// descriptor that was opened, never again by its name. What is opened is then
// used through its descriptor (the command's folder becomes the current
// folder with fchdir), so a later swap of a name changes nothing.
//
// Every refusal is a PathRefused whose text says why.
class PathRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The users a root command takes as its own: root, the real user and, when
// it was started through sudo, the user who called it (SUDO_UID).
std::vector<uid_t> invokingUsers();

// The folder a root command works in (-C DIR). Refused when a part of the
// path is a symbolic link, when a folder above it can be written by others
// than its owner (group or world), unless it is root's and sticky as /tmp is,
// and when the folder itself can be written by others than its owner.
FileDescriptor openWorkFolder(const std::string& path);

// An input file named on a root command's line (a picture to make the splash
// from, an image to preview), opened for reading. It must be a regular file
// reached without a symbolic link, through folders that only `trusted` users
// can change: each folder on the way belongs to one of them and is writable
// by no group or world, except a sticky folder of root's (such as /tmp),
// where the next name must belong to one of them. So whatever the file holds,
// no other user chose which file it is. A FIFO or device is refused without
// waiting on it.
FileDescriptor openTrustedInput(const std::string& path, const std::vector<uid_t>& trusted);

// Refuses, as openTrustedInput does, a path that another user could point
// elsewhere: a link on the way, or a folder above the file's own that another
// user can change. For a file a root command writes and reads back by name (a
// state file). The file's own folder may be anyone's: the caller opens the
// file there without following a link and replaces it atomically, as it does
// the desk's files, so a bare name in the current folder always passes.
void requireTrustedFolderOf(const std::string& path, const std::vector<uid_t>& trusted);

}  // namespace leavemsg
