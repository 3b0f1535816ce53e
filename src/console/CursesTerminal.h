#pragma once

#include <memory>
#include <stdexcept>

#include "console/Terminal.h"

namespace leavemsg {

// Thrown out of a wait when SIGTERM or SIGHUP (or, before disableBreakKey, the
// interrupt key) asks the program to end. The terminal is restored as the
// CursesTerminal is destroyed on the way out.
struct TerminationRequested : std::runtime_error {
    explicit TerminationRequested(int signal)
        : std::runtime_error("ended by signal"), signalNumber(signal) {}
    int signalNumber;
};

// The real terminal, on ncursesw. Only one may exist at a time: it owns the
// terminal's modes and the signal handlers from construction to destruction.
class CursesTerminal final : public Terminal {
public:
    // True when standard input and output are both terminals.
    static bool streamsAreTerminals();

    CursesTerminal();
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    Key readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait) override;
    void pause(const ScreenCells& cells, CursorState cursor, std::chrono::milliseconds length) override;
    void discardPendingKeys() override;
    void beep() override;
    void playTone(int frequencyHz, int clockTicks) override;
    void disableBreakKey() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace leavemsg
