#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "admin/shared/RecordFollower.h"
#include "files/FileDescriptor.h"

namespace leavemsg::admin {

// Which file MESSAGE.TXT was: device, inode and the moment it was made. The
// birth time tells a new file from an old one whose inode number it was
// given again (0 where the file system keeps none).
struct FileGeneration {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t bornSeconds = 0;
    std::uint32_t bornNanoseconds = 0;

    bool operator==(const FileGeneration&) const = default;
};

// Throws FileFailure (ReadFailed), naming `path`.
FileGeneration generationOf(int descriptor, const std::string& path);

// The watch's state file (--state FILE): which file MESSAGE.TXT was and the
// digests of its records that were announced or already there, oldest first,
// so that a watch started again neither repeats nor misses a message.
//
// A first line names the format and the file; then one digest a line, in 16
// hexadecimal digits. Each message told adds its line at the end, so the cost
// of a message stays the same however many the file holds; the whole state
// is written again only when MESSAGE.TXT was replaced, cut or deleted, which
// keeps it as short as the list it stands for. (The first version's files,
// whose first line names no file, are read as well.)
struct WatchState {
    std::optional<FileGeneration> file;  // nothing when the state does not say
    std::vector<RecordFollower::Digest> known;
};

// The state stored in the file, or nothing when there is no such file. A last
// line cut short (the watch killed while it wrote) is left out. Throws
// FileFailure when it cannot be read, std::runtime_error when it holds
// something else.
std::optional<WatchState> loadWatchState(const std::string& path);

// Writes the state file: whole, or a few lines added at its end.
class WatchStateFile {
public:
    explicit WatchStateFile(std::string path) : path_(std::move(path)) {}

    // Replaces the file in one step (mode 0600) with the first `count` digests.
    // Throws FileFailure.
    void rewrite(const FileGeneration& file, const std::vector<RecordFollower::Digest>& digests, std::size_t count);
    // Adds digests[from, count) at the end of the file that rewrite() wrote,
    // flushed to the disk. Throws FileFailure.
    void append(const std::vector<RecordFollower::Digest>& digests, std::size_t from, std::size_t count);

private:
    std::string path_;
    FileDescriptor appendTo_;  // the file that rewrite() put in place
};

}  // namespace leavemsg::admin
