#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/MessageRecord.h"
#include "files/RecordScanner.h"

namespace leavemsg::admin {

// A message that came, with its number in the file (1 = oldest) and its id
// (as list gives it: RecordIdCounter over the file from its start).
struct FollowedRecord {
    std::uint64_t number;
    std::string id;
    MessageRecord record;
};

// Follows MESSAGE.TXT as it changes and tells which whole records are new,
// each once and in order. It does no reading itself: the caller gives it the
// file's bytes and tells it what happened to the file between looks.
//
// The records are known by their place in one file (one generation of
// MESSAGE.TXT). The desk only ever adds at the end of a file, so while the
// file is the same one, what lies after the known records is new. Other
// changes are told:
//   - cut shorter in place (a torn message taken away): the records still
//     stand where they stood, up to the cut;
//   - replaced (leavemsg-admin delete puts a new file in place): the new file
//     holds the old one's records, in order, less at least one that was
//     deleted, and then whatever came after. Its records are matched in order
//     against the old ones, skipping those deleted; as a replacement always
//     takes one away, a file that begins with every old record holds its
//     last one as a new message. The first record that is not matched and
//     every one after it are new;
//   - deleted (D or Q at the desk, clear): nothing of the old file is left,
//     so whatever the next one holds is new.
// A record's bytes (a digest of them) count only within this matching: two
// messages that are byte for byte the same are two messages.
class RecordFollower {
public:
    using Digest = std::uint64_t;

    // What became of the file whose records an earlier run knew.
    enum class Since {
        Unknown,     // not known (a state of an older version): matched in order, none taken as deleted
        CutShorter,  // the same file, maybe grown or cut in place
        Replaced,    // another file in its place, as a delete puts it
    };

    // Following from the start of a file, with nothing known yet.
    RecordFollower();
    // Following on from an earlier run that knew these records: the file is
    // read again from its start and matched to them as `since` says.
    explicit RecordFollower(std::vector<Digest> knownBefore, Since since = Since::Unknown);

    // Where each look at the file begins: the end of the last whole record.
    std::uint64_t readFrom() const { return readFrom_; }
    // Where the bytes for the next take() begin in this look.
    std::uint64_t readTo() const { return readFrom_ + pendingLength_; }
    // False once this look met a code 26: nothing after it is data.
    bool wantsMore() const { return !dataOver_; }

    // The file's next bytes in this look, from readTo() on, in pieces of any
    // size (the first look at readFrom()). Returns the records that are whole
    // and new. A record is whole once a byte after it is seen, so no byte
    // still to be written can change it; what comes after the last whole one
    // is read again at the next look.
    std::vector<FollowedRecord> take(std::string_view bytes);
    // The look is over: the bytes taken reach the file's end as it stands,
    // and records of the old file that were not met again are gone from it.
    void reachedEnd();

    // The file at the path is another one now.
    void fileReplaced();
    // The same file is shorter than readFrom().
    void fileCutShorter();
    // The file was deleted.
    void fileDeleted();

    // The digests of the file's whole records up to readFrom(), oldest first:
    // what a later run needs to go on without repeating a message.
    const std::vector<Digest>& knownRecords() const { return known_; }
    // Goes up whenever knownRecords() changes other than by growing at its
    // end, so that a copy of it kept elsewhere is made again in full.
    std::uint64_t revision() const { return revision_; }

    static Digest digestOf(std::string_view recordBytes);
    // The digest of bytes that follow those of `digest`.
    static Digest digestOn(Digest digest, std::string_view moreBytes);

private:
    // Starts matching the file, read again from its start, to `old`.
    void matchFromStart(std::vector<Digest> old, Since since);
    // True when the record is one the old file held.
    bool heldBefore(Digest digest);

    // Starts the next look at readFrom().
    void startLook();

    std::uint64_t readFrom_ = 0;
    // This look: the one scanner of the syntax, reading on from readFrom(),
    // and the bytes it took since the last whole record, with their digest.
    std::unique_ptr<RecordScanner> scanner_;  // held apart: it points into itself
    std::uint64_t pendingLength_ = 0;
    Digest pendingDigest_ = 0;
    bool dataOver_ = false;
    std::vector<Digest> known_;
    RecordIdCounter ids_;  // over the known records
    std::uint64_t revision_ = 0;
    // While a file read again is matched to the records it held before:
    std::vector<Digest> oldRecords_;  // those records, oldest first
    std::size_t matchedOld_ = 0;      // old records before this one were met or are gone
    Since since_ = Since::Unknown;    // how they are matched
    bool skippedOld_ = false;         // an old record was found deleted
};

}  // namespace leavemsg::admin
