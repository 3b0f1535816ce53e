#pragma once

#include <optional>
#include <string>
#include <vector>

#include "admin/RecordFollower.h"

namespace leavemsg::admin {

// The watch's state file (--state FILE): the digests of the records of
// MESSAGE.TXT that were announced or already there, oldest first, so that a
// watch started again neither repeats nor misses a message. A first line
// names the format; then one digest a line, in 16 hexadecimal digits.

// The digests stored in the file, or nothing when there is no such file.
// Throws FileFailure when it cannot be read, std::runtime_error when it holds
// something else.
std::optional<std::vector<RecordFollower::Digest>> loadWatchState(const std::string& path);

// Replaces the file in one step (mode 0600) with the first `count` digests.
// Throws FileFailure.
void saveWatchState(const std::string& path, const std::vector<RecordFollower::Digest>& digests, std::size_t count);

}  // namespace leavemsg::admin
