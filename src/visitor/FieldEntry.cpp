#include "visitor/FieldEntry.h"

#include <string>

#include "console/Console.h"
#include "screens/RunState.h"

namespace leavemsg {

namespace {

// Field n (1-8) is the table's row n - 1.
const FieldSpec& fieldOf(int fieldNumber) { return EntryFieldTable.at(static_cast<std::size_t>(fieldNumber - 1)); }

}  // namespace

EntryOutcome runFieldEntry(Session& session) {
    Console& console = session.console;
    RunState& run = session.run;
    run.entryFieldNumber = 1;

    for (;;) {
        const FieldSpec& field = fieldOf(run.entryFieldNumber);
        console.moveCursor(field.row, field.column);
        setPen(console, field.pen);

        const EditResult result = editField(session, field);
        std::string& value = run.entryFields[static_cast<std::size_t>(run.entryFieldNumber - 1)];

        switch (result.outcome) {
            case EditOutcome::Empty:
                // The field stays empty: only its first cell shows a blank.
                value.clear();
                ++run.entryFieldNumber;
                writeAt(console, field.row, field.column, " ");
                break;
            case EditOutcome::Typed:
                // Padded to the field's length, and written whole, which also
                // clears anything a Backspace left shown after the text.
                value = result.text +
                        std::string(static_cast<std::size_t>(field.length) - result.text.size(), ' ');
                writeAt(console, field.row, field.column, value);
                ++run.entryFieldNumber;
                break;
            case EditOutcome::BackUp:
                value.clear();
                --run.entryFieldNumber;
                if (run.entryFieldNumber == 0) {
                    run.entryFieldNumber = 1;
                    return EntryOutcome::Cancelled;
                }
                continue;  // to the field before, edited again at its own place
        }
        if (run.entryFieldNumber > EntryFieldCount) return EntryOutcome::Completed;
    }
}

}  // namespace leavemsg
