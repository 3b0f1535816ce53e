#include "admin/RecordFollower.h"

#include <algorithm>

#include "admin/RecordScanner.h"

namespace leavemsg::admin {

RecordFollower::RecordFollower(std::vector<Digest> knownBefore) : oldRecords_(std::move(knownBefore)) {}

RecordFollower::Digest RecordFollower::digestOf(std::string_view recordBytes) {
    // 64-bit FNV-1a: quick, and plenty to tell a desk's messages apart.
    Digest digest = 14695981039346656037ull;
    for (const char byte : recordBytes) {
        digest ^= static_cast<unsigned char>(byte);
        digest *= 1099511628211ull;
    }
    return digest;
}

bool RecordFollower::heldBefore(Digest digest) {
    const auto from = oldRecords_.begin() + static_cast<std::ptrdiff_t>(matchedOld_);
    const auto found = std::find(from, oldRecords_.end(), digest);
    if (found == oldRecords_.end()) {
        // Records that the old file did not hold come after all that it did.
        oldRecords_.clear();
        matchedOld_ = 0;
        return false;
    }
    matchedOld_ = static_cast<std::size_t>(found - oldRecords_.begin()) + 1;
    return true;
}

std::vector<FollowedRecord> RecordFollower::take(std::string_view bytes) {
    const std::string_view data = dataBeforeEndMark(bytes);
    std::vector<FollowedRecord> fresh;
    MessageRecord record;
    std::size_t at = 0;
    for (;;) {
        // A code 26 or the end of what is written may still be written over
        // or added to: only records that no later byte can change count.
        const ScanOutcome outcome = scanRecord(data.substr(at), false, record);
        if (outcome.kind != ScanOutcome::Kind::Whole) break;
        const Digest digest = digestOf(data.substr(at, outcome.length));
        at += outcome.length;
        known_.push_back(digest);
        if (!oldRecords_.empty() && heldBefore(digest)) continue;
        fresh.push_back({known_.size(), record});
    }
    readFrom_ += at;
    return fresh;
}

void RecordFollower::reachedEnd() {
    oldRecords_.clear();
    matchedOld_ = 0;
}

void RecordFollower::fileReplaced() {
    // Records of the old file not yet met in the new one stay candidates too.
    std::vector<Digest> old = std::move(known_);
    old.insert(old.end(), oldRecords_.begin() + static_cast<std::ptrdiff_t>(matchedOld_), oldRecords_.end());
    oldRecords_ = std::move(old);
    matchedOld_ = 0;
    known_.clear();
    readFrom_ = 0;
}

void RecordFollower::fileDeleted() {
    oldRecords_.clear();
    matchedOld_ = 0;
    known_.clear();
    readFrom_ = 0;
}

}  // namespace leavemsg::admin
