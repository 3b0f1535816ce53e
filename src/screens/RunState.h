#pragma once

#include <array>
#include <string>


namespace leavemsg {

inline constexpr int EntryFieldCount = 8;

// What the owner wrote in the status panel, or set with the owner's tool.
struct OwnerStatus {
    std::string ownerName;
    std::string ownerLocation;
    std::string departedAt;
    std::string willReturnAt;
    std::string reachableAt;
    // Set with the tool (STATUS.TXT): never asked for at the desk, even with an empty name.
    bool preset = false;

    friend bool operator==(const OwnerStatus&, const OwnerStatus&) = default;
};

// The in-memory state of the program from one restart point to the next.
// The restart point replaces it with a fresh value; only the count of wrong
// passwords survives it.
struct RunState {
    // The wrong passwords in a row as this program counted them: the gate's
    // memory when PWFAIL.TXT cannot be read or stored, so that a broken
    // record never sets the count back. Kept across restart points.
    int wrongPasswordsInARow = 0;
    OwnerStatus ownerStatus;
    // The status entry shows the count; a status set with the owner's tool
    // that stands in for the entry has it shown at the next panel draw instead.
    bool countDue = false;
    int messageCount = 0;
    std::string dateText;  // mm/dd/yy: today's, as of the last clock draw or message form
    std::string timeText;  // hhmm, set by refreshTimeText
    // The sender's name and message lines 1-7: each empty or padded to its field's length.
    std::array<std::string, EntryFieldCount> entryFields;
    int entryFieldNumber = 1;           // the field being edited, 1-8
};

}  // namespace leavemsg
