#include "admin/RecordFollower.h"

#include <algorithm>

#include "admin/RecordScanner.h"

namespace leavemsg::admin {

RecordFollower::RecordFollower(std::vector<Digest> knownBefore, Since since) {
    matchFromStart(std::move(knownBefore), since);
}

RecordFollower::Digest RecordFollower::digestOf(std::string_view recordBytes) {
    // 64-bit FNV-1a: quick, and plenty to tell a desk's messages apart.
    Digest digest = 14695981039346656037ull;
    for (const char byte : recordBytes) {
        digest ^= static_cast<unsigned char>(byte);
        digest *= 1099511628211ull;
    }
    return digest;
}

void RecordFollower::matchFromStart(std::vector<Digest> old, Since since) {
    oldRecords_ = std::move(old);
    matchedOld_ = 0;
    since_ = since;
    skippedOld_ = false;
    known_.clear();
    ids_ = RecordIdCounter();
    readFrom_ = 0;
    ++revision_;
}

bool RecordFollower::heldBefore(Digest digest) {
    const auto next = oldRecords_.begin() + static_cast<std::ptrdiff_t>(matchedOld_);
    auto found = oldRecords_.end();
    if (since_ == Since::CutShorter) {
        // In place, a record stands where it stood or not at all.
        if (next != oldRecords_.end() && *next == digest) found = next;
    } else {
        found = std::find(next, oldRecords_.end(), digest);
        // A replacement took at least one record away: when none was skipped
        // up to the last, the last is not among the kept ones.
        if (since_ == Since::Replaced && found + 1 == oldRecords_.end() && found == next && !skippedOld_) {
            found = oldRecords_.end();
        }
    }
    if (found == oldRecords_.end()) {
        // Records that the old file did not hold come after all that it did.
        oldRecords_.clear();
        matchedOld_ = 0;
        return false;
    }
    if (found != next) skippedOld_ = true;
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
        std::string id = ids_.idOf(record);
        if (!oldRecords_.empty() && heldBefore(digest)) continue;
        fresh.push_back({known_.size(), std::move(id), record});
    }
    readFrom_ += at;
    return fresh;
}

void RecordFollower::reachedEnd() {
    oldRecords_.clear();
    matchedOld_ = 0;
}

void RecordFollower::fileReplaced() {
    // Records of an earlier file not yet met in this one stay candidates too.
    std::vector<Digest> old = std::move(known_);
    old.insert(old.end(), oldRecords_.begin() + static_cast<std::ptrdiff_t>(matchedOld_), oldRecords_.end());
    matchFromStart(std::move(old), Since::Replaced);
}

void RecordFollower::fileCutShorter() {
    // Cut while a file read again was still being matched: matched as that one was.
    const Since since = oldRecords_.empty() ? Since::CutShorter : since_;
    std::vector<Digest> old = std::move(known_);
    old.insert(old.end(), oldRecords_.begin() + static_cast<std::ptrdiff_t>(matchedOld_), oldRecords_.end());
    matchFromStart(std::move(old), since);
}

void RecordFollower::fileDeleted() { matchFromStart({}, Since::Unknown); }

}  // namespace leavemsg::admin
