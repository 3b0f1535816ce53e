// Arbitrary bytes as MESSAGE.TXT for the watch's follower: read in pieces of
// any size, in one look or in two (as of a file still growing), it must give
// each record once, in order, exactly the records the owner's tool's scan of
// a growing file gives, and know each by the digest of its bytes; a file put
// in its place holding the same bytes holds one message new (a replacement
// takes at least one away), and the same file read again holds none.
//
// Input: byte 0 is the size of the pieces (1-256); byte 1 says where the
// first look ends (0-255 as a share of the data); the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "admin/shared/RecordFollower.h"
#include "files/RecordScanner.h"

using namespace leavemsg;
using admin::FollowedRecord;
using admin::RecordFollower;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool sameRecord(const MessageRecord& a, const MessageRecord& b) {
    if (a.sender != b.sender || a.dateText != b.dateText || a.timeText != b.timeText) return false;
    for (int line = 0; line < MessageLineCount; ++line) {
        if (a.lines[line] != b.lines[line]) return false;
    }
    return true;
}

// One look at the first `length` bytes, in pieces.
std::vector<FollowedRecord> look(RecordFollower& follower, std::string_view file, std::size_t length,
                                 std::size_t piece) {
    std::vector<FollowedRecord> fresh;
    while (follower.wantsMore() && follower.readTo() < length) {
        const std::size_t from = static_cast<std::size_t>(follower.readTo());
        for (auto& followed : follower.take(file.substr(from, std::min(piece, length - from)))) {
            fresh.push_back(std::move(followed));
        }
    }
    follower.reachedEnd();
    return fresh;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = file.size() * data[1] / 255;

    // What the owner's tool takes as whole in a file still growing.
    std::vector<MessageRecord> expected;
    std::vector<RecordFollower::Digest> digests;
    std::size_t wholeEnd = 0;
    {
        const std::string_view rest = dataBeforeEndMark(file);
        MessageRecord record;
        for (;;) {
            const auto outcome = scanRecord(rest.substr(wholeEnd), false, record);
            if (outcome.kind != ScanOutcome::Kind::Whole) break;
            expected.push_back(record);
            digests.push_back(RecordFollower::digestOf(rest.substr(wholeEnd, outcome.length)));
            wholeEnd += outcome.length;
        }
    }

    RecordFollower once;
    const std::vector<FollowedRecord> inOneLook = look(once, file, file.size(), piece);
    RecordFollower twice;
    std::vector<FollowedRecord> inTwoLooks = look(twice, file, cut, piece);
    for (auto& followed : look(twice, file, file.size(), piece)) inTwoLooks.push_back(std::move(followed));

    const std::vector<FollowedRecord>& twoLooks = inTwoLooks;
    for (const std::vector<FollowedRecord>* records : {&inOneLook, &twoLooks}) {
        require(records->size() == expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            require((*records)[k].number == k + 1);
            require(sameRecord((*records)[k].record, expected[k]));
        }
    }
    for (std::size_t k = 0; k < expected.size(); ++k) require(inOneLook[k].id == inTwoLooks[k].id);
    require(once.knownRecords() == digests && twice.knownRecords() == digests);
    require(once.readFrom() == wholeEnd && twice.readFrom() == wholeEnd);

    // The same file again: nothing new. Another in its place with the same bytes: its last record.
    once.fileCutShorter();
    require(look(once, file, file.size(), piece).empty());
    twice.fileReplaced();
    const std::vector<FollowedRecord> replaced = look(twice, file, file.size(), piece);
    require(replaced.size() == (expected.empty() ? 0 : 1));
    if (!replaced.empty()) require(replaced[0].number == expected.size());
    return 0;
}
