#pragma once
// Text that reaches column 80 goes on at column 1 of the next row, but only once
// the next character comes, as on a terminal: so a full-width row followed by a
// line end takes one row, not two, and the last cell of the screen can be
// written without scrolling.

#include <utility>

#include "console/Cell.h"

namespace leavemsg {

class DelayedWrap {
public:
    // Before a character is drawn: true when a wrap was pending, and the caller
    // moves the cursor to column 1 of the next row (or scrolls).
    [[nodiscard]] bool takePending() { return std::exchange(pending_, false); }

    // After a character is drawn at `column`: the column for the next one. At
    // column 80 the cursor stays and the wrap waits for the next character.
    int columnAfter(int column) {
        if (column < ScreenColumns) return column + 1;
        pending_ = true;
        return column;
    }

    // A line end or a cursor move drops a pending wrap.
    void cancel() { pending_ = false; }

private:
    bool pending_ = false;
};

}  // namespace leavemsg
