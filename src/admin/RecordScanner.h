#pragma once

#include <cstddef>
#include <string_view>

#include "files/MessageRecord.h"
#include "files/RecordScanner.h"

namespace leavemsg::admin {

// One record at a time out of bytes in memory, read by the one scanner of the
// record syntax (files/RecordScanner.h), for code that holds the bytes itself.

using leavemsg::dataBeforeEndMark;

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
// `record`.
//
// With `dataIsComplete`, the end of `data` is the end of the file's data, as
// for a reader of the whole file: a record the end cuts short is NoRecord,
// a record whose last field runs to the end is Whole.
// Without it more bytes may follow: a record is Whole only when no byte after
// it could change it, i.e. the scan never had to look at the end of `data`;
// otherwise it is Unfinished.
ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record);

}  // namespace leavemsg::admin
