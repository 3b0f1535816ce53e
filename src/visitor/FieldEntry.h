#pragma once

#include <array>
#include <string>

#include "screens/State.h"

namespace leavemsg {

// One entry field: where it stands, how many characters it takes, its colours.
struct FieldSpec {
    int row;
    int column;
    int length;
    int foreground;
    int background;
};

// The eight fields of the entry form: the sender's name and message lines 1-7.
inline constexpr std::array<FieldSpec, 8> EntryFieldTable = {{
    {7, 24, 16, 14, 0},
    {9, 7, 67, 14, 0},
    {10, 7, 67, 14, 0},
    {11, 7, 67, 14, 0},
    {12, 7, 67, 14, 0},
    {13, 7, 67, 14, 0},
    {14, 7, 67, 14, 0},
    {15, 7, 67, 14, 0},
}};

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
