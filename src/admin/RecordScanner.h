#pragma once

#include <cstddef>
#include <string_view>

#include "files/MessageRecord.h"

namespace leavemsg::admin {

// Reads records of MESSAGE.TXT out of bytes in memory, by the same rules as
// the desk's reader (FieldSyntax::readField, MessageFile::readRecord), and
// says where each record ends and whether bytes still to come could change it.
//
// The desk's reader takes a file byte by byte and cannot say where a record
// ends; the owner's tool needs that to stream large files, to follow a file
// that grows and to cut records out of it. A unit test holds the two readers
// to the same results.

// The bytes up to the first code 26, which ends a file's data.
std::string_view dataBeforeEndMark(std::string_view bytes);

struct ScanOutcome {
    enum class Kind {
        Whole,       // a record of ten fields, `length` bytes from the start
        Unfinished,  // the data ends before the record does (or could still change it)
        NoRecord,    // the data is over and holds no more whole records
    };
    Kind kind;
    std::size_t length = 0;
};

// Scans one record at the start of `data`, which holds no code 26, into
// `record` (its texts are reused, so scanning many records does not allocate
// again and again).
//
// With `dataIsComplete`, the end of `data` is the end of the file's data, as
// for a reader of the whole file: a record the end cuts short is NoRecord,
// a record whose last field runs to the end is Whole.
// Without it more bytes may follow: a record is Whole only when no byte after
// it could change it, i.e. the scan never had to look at the end of `data`;
// otherwise it is Unfinished.
ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record);

}  // namespace leavemsg::admin
