#include "admin/shared/RecordFollower.h"

#include <algorithm>


namespace leavemsg::admin {

namespace {

// 64-bit FNV-1a: quick, and plenty to tell a desk's messages apart.
constexpr RecordFollower::Digest DigestStart = 14695981039346656037ull;

}  // namespace

RecordFollower::RecordFollower() { startLook(); }

RecordFollower::RecordFollower(std::vector<Digest> knownBefore, Since since) {
    matchFromStart(std::move(knownBefore), since);
}

RecordFollower::Digest RecordFollower::digestOn(Digest digest, std::string_view moreBytes) {
    for (const char byte : moreBytes) {
        digest ^= static_cast<unsigned char>(byte);
        digest *= 1099511628211ull;
    }
    return digest;
}

RecordFollower::Digest RecordFollower::digestOf(std::string_view recordBytes) {
    return digestOn(DigestStart, recordBytes);
}

void RecordFollower::startLook() {
    scanner_ = std::make_unique<RecordScanner>();
    pendingLength_ = 0;
    pendingDigest_ = DigestStart;
    dataOver_ = false;
}

void RecordFollower::matchFromStart(std::vector<Digest> old, Since since) {
    oldRecords_ = std::move(old);
    matchedOld_ = 0;
    since_ = since;
    skippedOld_ = false;
    known_.clear();
    ids_ = RecordIdCounter();
    readFrom_ = 0;
    startLook();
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
    std::vector<FollowedRecord> fresh;
    while (!bytes.empty() && !dataOver_) {
        const RecordScanner::Step step = scanner_->feed(bytes);
        pendingDigest_ = digestOn(pendingDigest_, bytes.substr(0, step.taken));
        pendingLength_ += step.taken;
        bytes.remove_prefix(step.taken);
        // A code 26 may still be written over: nothing after it counts yet.
        if (step.dataEnded) dataOver_ = true;
        if (!step.unitEnded) break;
        const Digest digest = pendingDigest_;
        readFrom_ += pendingLength_;
        pendingLength_ = 0;
        pendingDigest_ = DigestStart;
        known_.push_back(digest);
        std::string id = ids_.idOf(scanner_->record());
        if (!oldRecords_.empty() && heldBefore(digest)) continue;
        fresh.push_back({known_.size(), std::move(id), scanner_->record()});
    }
    return fresh;
}

void RecordFollower::reachedEnd() {
    oldRecords_.clear();
    matchedOld_ = 0;
    startLook();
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
