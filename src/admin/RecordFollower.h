#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "files/MessageRecord.h"

namespace leavemsg::admin {

// A message that came, with its number in the file (1 = oldest).
struct FollowedRecord {
    std::uint64_t number;
    MessageRecord record;
};

// Follows MESSAGE.TXT as it changes and tells which whole records are new,
// each once and in order. It does no reading itself: the caller gives it the
// file's bytes and tells it when the file was deleted or replaced.
//
// It knows each record of the file by a digest of its bytes. When the file is
// replaced (leavemsg-admin delete writes a new file without some records) or
// cut shorter, the new file is read from its start, and the records that the
// old one held, in the same order, are not new again; the first record that
// the old file did not hold and every one after it are. A file that was
// deleted (D or Q at the desk) holds nothing old: what the next one holds is new.
class RecordFollower {
public:
    using Digest = std::uint64_t;

    // Following from the start of a file, with nothing known yet.
    RecordFollower() = default;
    // Following on from an earlier run that knew these records: the file is
    // read again from its start and the records it still holds are not new.
    explicit RecordFollower(std::vector<Digest> knownBefore);

    // Where the bytes for take() must begin: the end of the last whole record.
    std::uint64_t readFrom() const { return readFrom_; }

    // The file's bytes from readFrom() on, as far as it is written now (as
    // many as the caller has; the rest may come in a later call). Returns the
    // records that are whole and new.
    std::vector<FollowedRecord> take(std::string_view bytes);
    // The bytes taken reach the file's end as it stands: records of the old
    // file that were not met again are gone from it.
    void reachedEnd();

    // The file at the path is another one now, or was cut shorter than readFrom().
    void fileReplaced();
    // The file was deleted.
    void fileDeleted();

    // The digests of the file's whole records up to readFrom(), oldest first:
    // what a later run needs to go on without repeating a message.
    const std::vector<Digest>& knownRecords() const { return known_; }

    static Digest digestOf(std::string_view recordBytes);

private:
    // True when the record is one the old file held, in order.
    bool heldBefore(Digest digest);

    std::uint64_t readFrom_ = 0;
    std::vector<Digest> known_;
    std::vector<Digest> oldRecords_;  // the replaced file's records, while the new one is matched to them
    std::size_t matchedOld_ = 0;      // old records before this one were met or are gone
};

}  // namespace leavemsg::admin
