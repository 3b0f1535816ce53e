#pragma once

#include <deque>
#include <functional>
#include <utility>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/Terminal.h"

namespace leavemsg {

// A cursor in test reports: "row 12, column 22, shown".
inline void PrintTo(const CursorState& cursor, std::ostream* out) {
    *out << "row " << cursor.row << ", column " << cursor.column << (cursor.visible ? ", shown" : ", hidden");
}

// Thrown when a screen asks for a key after the script has run out, so a test
// can stop the program wherever it waits.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("the key script has run out") {}
};

// A terminal for tests: keys come from a script, sounds, pauses and the cursor
// at each wait are recorded, nothing is drawn. An empty key in the script is
// one poll that finds no key, or the wake of a wait's extra descriptor.
class ScriptedTerminal final : public Terminal {
public:
    ScriptedTerminal() = default;

    void pushKey(Key key) { script_.push_back(std::move(key)); }
    void pushKeys(std::initializer_list<Key> keys);
    // Every character of the text as one key each.
    void type(std::string_view text);
    void pushIdlePolls(int count);
    // Something that happens outside the program at this point of the script
    // (a file changed, the cells looked at), run when the program asks for
    // the key after it, whatever that wait's kind; it takes no key itself.
    void pushAction(std::function<void()> action);
    std::size_t keysLeft() const { return script_.size(); }
    // Runs at each key read, before the key is given: to look at the world
    // while a screen waits.
    void atEachKeyRead(std::function<void()> action) { atEachKeyRead_ = std::move(action); }

    Key readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait, int alsoWakeOn) override;
    void pause(const ScreenCells& cells, CursorState cursor,
               std::chrono::milliseconds length) override;
    // Drops the script's keys up to its next empty key: a script marks the end
    // of what was typed during a wait with an idle poll.
    void discardPendingKeys() override;
    void beep() override;
    void playTone(int frequencyHz, int clockTicks) override;
    void disableBreakKey() override;

    struct Tone {
        int frequencyHz;
        int clockTicks;
        friend bool operator==(const Tone&, const Tone&) = default;
    };

    int beeps() const { return beeps_; }
    const std::vector<Tone>& tones() const { return tones_; }
    const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }
    bool breakKeyDisabled() const { return breakKeyDisabled_; }
    // What was shown at the last wait, and at each pause.
    const ScreenCells& lastShown() const { return lastShown_; }
    const std::vector<ScreenCells>& shownAtPauses() const { return shownAtPauses_; }
    // Where the cursor stood, and whether it showed, at the last wait (a key
    // read or a pause), and at each key read in order.
    const CursorState& lastCursor() const { return lastCursor_; }
    const std::vector<CursorState>& cursorsAtKeyReads() const { return cursorsAtKeyReads_; }
    // Sounds and pauses in the order they happened ("beep", "tone 1500 1", "pause 3000").
    const std::vector<std::string>& events() const { return events_; }
    void clearRecords();

private:
    // Every key taken from the script counts one, so an action knows its place.
    void takeFront();
    void runActionsDue();

    std::deque<Key> script_;
    std::function<void()> atEachKeyRead_;
    std::size_t keysTaken_ = 0;
    // Each with the number of keys taken before it runs, in script order.
    std::deque<std::pair<std::size_t, std::function<void()>>> actions_;
    int beeps_ = 0;
    std::vector<Tone> tones_;
    std::vector<std::chrono::milliseconds> pauses_;
    std::vector<ScreenCells> shownAtPauses_;
    std::vector<std::string> events_;
    ScreenCells lastShown_{};
    CursorState lastCursor_{};
    std::vector<CursorState> cursorsAtKeyReads_;
    bool breakKeyDisabled_ = false;
};

}  // namespace leavemsg
