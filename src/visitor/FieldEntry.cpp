#include "visitor/FieldEntry.h"

#include <string>

#include "console/Console.h"
#include "screens/RunState.h"

namespace leavemsg {

namespace {

constexpr std::size_t FirstTableRow = 0;

// Reading the table gives the row at the read position and moves the
// position on by one.
const FieldSpec& readFieldTable(RunState& run) {
    const FieldSpec& field = EntryFieldTable.at(run.fieldTableReadPosition);
    ++run.fieldTableReadPosition;
    return field;
}

}  // namespace

EntryOutcome runFieldEntry(Session& session) {
    Console& console = session.console;
    RunState& run = session.run;
    run.entryFieldNumber = 1;
    run.fieldTableReadPosition = FirstTableRow;

    for (;;) {
        const FieldSpec& field = readFieldTable(run);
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
                    run.fieldTableReadPosition = FirstTableRow;
                    run.entryFieldNumber = 1;
                    return EntryOutcome::Cancelled;
                }
                // The field returned to is read again from its own row.
                run.fieldTableReadPosition = static_cast<std::size_t>(run.entryFieldNumber - 1);
                continue;
        }
        if (run.entryFieldNumber > EntryFieldCount) return EntryOutcome::Completed;
    }
}

}  // namespace leavemsg
