#pragma once

#include <array>
#include <string>

#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"
#include "screens/State.h"

namespace leavemsg {

// One entry field: where it stands, how many characters it takes, its colours.
struct FieldSpec {
    int row;
    int column;
    int length;
    Pen pen;
};

namespace detail {
constexpr FieldSpec messageLineField(int line) {
    return {MessageArea::FirstLineRow + line, MessageArea::LineColumn, MessageArea::LineFieldLength, Pen::FrameValue};
}
}  // namespace detail

// The eight fields of the entry form, in the frame's message area: the
// sender's name and message lines 1-7.
inline constexpr std::array<FieldSpec, 8> EntryFieldTable = {{
    {MessageArea::StampRow, MessageArea::SenderColumn, MessageArea::SenderFieldLength, Pen::FrameValue},
    detail::messageLineField(0),
    detail::messageLineField(1),
    detail::messageLineField(2),
    detail::messageLineField(3),
    detail::messageLineField(4),
    detail::messageLineField(5),
    detail::messageLineField(6),
}};
static_assert(EntryFieldTable.size() == 1 + MessageLineCount);

enum class EntryOutcome { Completed, Cancelled };

// Walks the eight fields in order, filling RunState's entryFields.
EntryOutcome runFieldEntry(Session& session);

enum class EditOutcome { Typed, Empty, BackUp };

struct EditResult {
    EditOutcome outcome;
    std::string text;  // the typed characters, for Typed
};

// Edits one field; the cursor stands on its first cell and its colours are set.
EditResult editField(Session& session, const FieldSpec& field);

}  // namespace leavemsg
