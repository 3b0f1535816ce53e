#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "files/ReplaceFile.h"

namespace leavemsg {

// The owner's status as the owner's tool sets it: the four texts of the
// desk's status panel and when they were set.
struct PresetStatus {
    std::string name;
    std::string location;
    std::string back;   // "Will Return at"
    std::string reach;  // "Can be reached at"
    std::string setAt;  // local time, "yyyy-mm-dd hh:mm:ss"

    friend bool operator==(const PresetStatus&, const PresetStatus&) = default;
};

// STATUS.TXT: one line of five quoted fields, the four texts and the time, in
// that order. It holds only what the panel can show in its own cells, so a
// text is ASCII 32-126 without the double quote and no longer than its place
// on the panel leaves room for; anything else is damage.
namespace StatusFile {

struct TextField {
    std::string PresetStatus::*member;
    std::string_view option;  // the owner's tool's option for it, e.g. "--name"
    std::string_view label;   // as the panel labels it
    std::size_t longest;      // its cells: up to a blank before the next label or hint, or to column 74
};

// In the order of the file's fields.
inline constexpr std::array<TextField, 4> TextFields = {{
    {&PresetStatus::name, "--name", "Name", 36},
    {&PresetStatus::location, "--location", "Location", 59},
    {&PresetStatus::back, "--back", "Will Return at", 53},
    {&PresetStatus::reach, "--reach", "Can be reached at", 24},
}};

// Why the text cannot stand in the field ("it is longer than 36 characters",
// ...), or nullopt when it can.
std::optional<std::string> whyNotStorable(const TextField& field, std::string_view text);

// The status; nullopt when there is no file. Throws FileFailure (ReadFailed)
// when the file cannot be read, when someone else could have written it (as
// PW.TXT: it must belong to this program's user, and nobody else may write
// it), and when it holds anything but a status, with the reason.
std::optional<PresetStatus> read(const std::string& path);
// The same for a file that must belong to `user` rather than to this program's.
std::optional<PresetStatus> read(const std::string& path, uid_t user);

// Replaces the file in one step, mode 0600, given to `owner` when there is
// one. Throws FileFailure: WriteFailed (also for a status that read would
// refuse), NotFlushed when the new status is in place but the folder could not
// be flushed.
void store(const std::string& path, const PresetStatus& status, std::optional<FileOwner> owner = std::nullopt);

// Removes the file; a missing file is fine. Throws FileFailure (DeleteFailed).
void clear(const std::string& path);

}  // namespace StatusFile

}  // namespace leavemsg
