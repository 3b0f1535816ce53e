#pragma once

#include <memory>
#include <stdexcept>

#include "console/Terminal.h"

namespace leavemsg {

// Thrown out of a wait when SIGTERM, SIGHUP, SIGINT or SIGQUIT asks the program
// to end, or the terminal hangs up. The terminal is restored as the
// TerminfoTerminal is destroyed on the way out.
struct TerminationRequested : std::runtime_error {
    explicit TerminationRequested(int signal)
        : std::runtime_error("ended by signal"), signalNumber(signal) {}
    int signalNumber;
};

// The real terminal: drawn through its terminfo entry, one write a frame, and
// read as raw bytes that the key decoder turns into keys. Only one may exist at
// a time: it owns the terminal's modes and the signal handlers from
// construction to destruction. From construction on, Ctrl+C, Ctrl+\ and Ctrl+Z
// are keys (codes 3, 28, 26), not signals.
class TerminfoTerminal final : public Terminal {
public:
    // True when standard input and output are both terminals.
    static bool streamsAreTerminals();

    TerminfoTerminal();
    ~TerminfoTerminal() override;
    TerminfoTerminal(const TerminfoTerminal&) = delete;
    TerminfoTerminal& operator=(const TerminfoTerminal&) = delete;

    Key readKey(const ScreenCells& cells, CursorState cursor, KeyWait wait, int alsoWakeOn) override;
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
