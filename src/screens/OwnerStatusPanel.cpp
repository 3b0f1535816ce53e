#include "screens/OwnerStatusPanel.h"

#include <optional>

#include "console/Console.h"
#include "files/FileChangeWatch.h"
#include "files/FileFailure.h"
#include "files/FileNames.h"
#include "files/StatusFile.h"
#include "screens/FailureLog.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenPens.h"

namespace leavemsg {

namespace {

constexpr std::size_t DepartureCells = 4;  // hhmm

std::size_t cellsOf(const std::string PresetStatus::*member) {
    for (const StatusFile::TextField& field : StatusFile::TextFields) {
        if (field.member == member) return field.longest;
    }
    return 0;
}

// "yyyy-mm-dd hh:mm:ss" to the panel's "hhmm".
std::string departureOf(const std::string& setAt) { return setAt.substr(11, 2) + setAt.substr(14, 2); }

OwnerStatus ownerStatusOf(const PresetStatus& preset) {
    return {preset.name, preset.location, departureOf(preset.setAt), preset.back, preset.reach, true};
}

// The status file as the desk may take it, or nullopt (none, or reported).
std::optional<OwnerStatus> readStatusFile(Session& session, std::string_view otherwise) {
    try {
        const std::optional<PresetStatus> preset = StatusFile::read(StatusFileName);
        if (preset) return ownerStatusOf(*preset);
    } catch (const FileFailure& failure) {
        session.failureLog.statusNotTaken(std::string(failure.what()) + "; " + std::string(otherwise));
    }
    return std::nullopt;
}

}  // namespace

const std::array<PanelValue, 5> PanelValues = {{
    {StatusPanel::NameRow, StatusPanel::NameColumn, &OwnerStatus::ownerName, cellsOf(&PresetStatus::name)},
    {StatusPanel::LocationRow, StatusPanel::LocationColumn, &OwnerStatus::ownerLocation,
     cellsOf(&PresetStatus::location)},
    {StatusPanel::DepartedRow, StatusPanel::DepartedColumn, &OwnerStatus::departedAt, DepartureCells},
    {StatusPanel::ReturnRow, StatusPanel::ReturnColumn, &OwnerStatus::willReturnAt, cellsOf(&PresetStatus::back)},
    {StatusPanel::ReachRow, StatusPanel::ReachColumn, &OwnerStatus::reachableAt, cellsOf(&PresetStatus::reach)},
}};

void takePresetStatus(Session& session) {
    forgetStatusChanges(session);  // before the read, so a change after it is still seen
    if (auto status = readStatusFile(session, "the status is asked for at the desk")) {
        session.run.ownerStatus = std::move(*status);
        session.run.countDue = true;
    }
}

void forgetStatusChanges(Session& session) {
    if (session.statusWatch != nullptr) session.statusWatch->takeChanges();
}

bool takeStatusChange(Session& session) {
    if (session.statusWatch == nullptr || !session.statusWatch->takeChanges()) return false;
    std::optional<OwnerStatus> status = readStatusFile(session, "the panel keeps the status it shows");
    if (!status || *status == session.run.ownerStatus) return false;
    session.run.ownerStatus = std::move(*status);
    return true;
}

void redrawStatusValues(Session& session) {
    Console& console = session.console;
    const int row = console.cursorRow(), column = console.cursorColumn();
    const bool visible = console.cursorVisible();
    const int foreground = console.foreground(), background = console.background();
    console.setCursorVisible(false);
    for (const PanelValue& value : PanelValues) {
        console.moveCursor(value.row, value.column);
        setPen(console, Pen::Label);
        console.writeText(std::string(value.cells, ' '));
        console.moveCursor(value.row, value.column);
        setPen(console, Pen::PanelValue);
        console.writeText(session.run.ownerStatus.*value.member);
    }
    console.setColors(foreground, background);
    console.moveCursor(row, column);
    console.setCursorVisible(visible);
}

}  // namespace leavemsg
