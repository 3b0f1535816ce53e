#include "support/ScriptedTerminal.h"

namespace leavemsg {

void ScriptedTerminal::pushKeys(std::initializer_list<Key> keys) {
    for (const Key& key : keys) script_.push_back(key);
}

void ScriptedTerminal::type(std::string_view text) {
    for (char c : text) script_.push_back(Key(1, c));
}

void ScriptedTerminal::pushIdlePolls(int count) {
    for (int i = 0; i < count; ++i) script_.emplace_back();
}

void ScriptedTerminal::pushAction(std::function<void()> action) {
    actions_.emplace_back(keysTaken_ + script_.size(), std::move(action));
}

void ScriptedTerminal::takeFront() {
    script_.pop_front();
    ++keysTaken_;
}

void ScriptedTerminal::runActionsDue() {
    while (!actions_.empty() && actions_.front().first <= keysTaken_) {
        const std::function<void()> action = std::move(actions_.front().second);
        actions_.pop_front();
        action();
    }
}

Key ScriptedTerminal::readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait, int alsoWakeOn) {
    lastShown_ = cells;
    lastCursor_ = cursor;
    cursorsAtKeyReads_.push_back(cursor);
    if (atEachKeyRead_) atEachKeyRead_();
    for (;;) {
        runActionsDue();
        if (script_.empty()) break;
        Key key = std::move(script_.front());
        takeFront();
        // An empty key is a poll that found none, or the wake of the descriptor.
        if (!key.empty() || wait == KeyWait::UntilNextSecond || alsoWakeOn >= 0) return key;
    }
    throw ScriptExhausted();
}

void ScriptedTerminal::pause(const ScreenCells& cells, CursorState cursor,
                             std::chrono::milliseconds length) {
    lastShown_ = cells;
    lastCursor_ = cursor;
    pauses_.push_back(length);
    shownAtPauses_.push_back(cells);
    events_.push_back("pause " + std::to_string(length.count()));
}

void ScriptedTerminal::discardPendingKeys() {
    while (!script_.empty() && !script_.front().empty()) takeFront();
    events_.emplace_back("discard keys");
}

void ScriptedTerminal::beep() {
    ++beeps_;
    events_.emplace_back("beep");
}

void ScriptedTerminal::playTone(int frequencyHz, int clockTicks) {
    tones_.push_back({frequencyHz, clockTicks});
    events_.push_back("tone " + std::to_string(frequencyHz) + " " + std::to_string(clockTicks));
}

void ScriptedTerminal::disableBreakKey() { breakKeyDisabled_ = true; }

void ScriptedTerminal::clearRecords() {
    beeps_ = 0;
    tones_.clear();
    pauses_.clear();
    shownAtPauses_.clear();
    events_.clear();
    cursorsAtKeyReads_.clear();
}

}  // namespace leavemsg
