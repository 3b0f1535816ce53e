#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/FileDescriptor.h"

namespace leavemsg {

// A file of the desk opened and held under an advisory lock (flock), so that
// the desk and the owner's tool, or two desks sharing a folder, never change
// MESSAGE.TXT at the same time and never read it half changed.
//
// Readers share the lock; a program that changes the file holds it alone.
// Every change keeps to one of two forms, so that a lock always covers the
// file that the name stands for:
//   - in place (Purpose::Append): writing and cutting the file itself;
//   - by replacement (Purpose::Replace): a new file put in place of the old
//     one with replaceContents (written beside it without a name, flushed,
//     linked and renamed over it, the folder flushed), or the name removed
//     with remove(), both while the lock is held.
// A program that waited for the lock may find that the name meanwhile stands
// for a new file, or for none: after each lock is taken, the open file is
// compared with what the name stands for (device and inode), and the file is
// opened and locked again when they differ. So a lock that is held is always
// on the file that the name stands for (among programs that keep to these
// rules; the lock does not stop one that does not lock).
//
// The file is opened as openRegularFile does it: no symbolic link is followed
// and nothing but a regular file is taken. Every failure is a FileFailure:
//   - NotFound: the file does not exist (Read, Replace);
//   - Busy: another program held the lock for longer than the wait limit;
//   - ReadFailed (Read) or WriteFailed (Append, Replace): anything else.
// The lock is let go when the object, or the descriptor it handed over with
// release(), is closed. Hold it only while the work takes: the desk waits for
// it without a limit when a visitor's message goes in, so a program that
// follows the file must not keep even a shared lock while it waits for news.
//
// Example, the owner's tool deleting the first record:
//   LockedFile file(MessageFileName, LockedFile::Purpose::Replace, std::chrono::seconds(5));
//   std::string rest = ...read from file.descriptor(), the first record left out...;
//   file.replaceContents(rest);  // the new file is in place and still locked
class LockedFile {
public:
    enum class Purpose {
        Read,     // an existing file, open for reading, under a shared lock
        Append,   // open for reading and writing, alone; created (mode 0600) when missing
        Replace,  // an existing file, open for reading, alone, to be replaced or removed whole
    };

    // How long to wait for another program's lock; nullopt waits as long as it takes.
    using WaitLimit = std::optional<std::chrono::milliseconds>;

    LockedFile(std::string path, Purpose purpose, WaitLimit waitLimit = std::nullopt);
    LockedFile(LockedFile&&) noexcept = default;
    LockedFile& operator=(LockedFile&&) noexcept = default;

    int descriptor() const { return file_.get(); }
    const std::string& path() const { return path_; }
    // Whether the file was created by this open (Append only). The folder has
    // been flushed then, so the new name lasts.
    bool created() const { return created_; }

    // Puts `contents` in place of the file in one step, with the old file's
    // permissions and owner; from then on this object holds the new file,
    // still under the exclusive lock. Replace and Append only. Throws
    // FileFailure: WriteFailed with the old file left as it was; NotFlushed
    // when the new file is in place but the folder could not be flushed (the
    // object holds the new file then too).
    void replaceContents(std::string_view contents);
    // The same with contents of any size, written by `write` into the new
    // file's descriptor (false with errno set when it fails); an exception
    // from it leaves the old file as it was.
    void replaceContents(const std::function<bool(int descriptor)>& write);

    // Removes the file's name while the lock is held, so that no other program
    // finds it afterwards; the object holds the removed file until it is
    // closed. Replace and Append only. Throws FileFailure (DeleteFailed).
    void remove();

    // Hands the descriptor, and with it the lock, to the caller.
    FileDescriptor release() { return std::move(file_); }

private:
    std::string path_;
    Purpose purpose_;
    FileDescriptor file_;
    bool created_ = false;
};

}  // namespace leavemsg
