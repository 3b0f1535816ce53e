#pragma once
// What the screen tests share: the program on the scripted terminal with a
// fixed clock, in a scratch folder of its own, and ways to read rows back.
// The texts, keys, image files and case names every level uses live in
// tests/support/ and come in with this header.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/Clock.h"
#include "support/FixedClock.h"
#include "console/Console.h"
#include "console/GlyphTable.h"
#include "RecordingFailureLog.h"
#include "screens/RunState.h"
#include "screens/State.h"
#include "shell/Program.h"
#include "shell/StateTable.h"
#include "support/CaseNames.h"
#include "support/ImageBytes.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedTerminal.h"
#include "support/TestKeys.h"
#include "support/TestText.h"

namespace leavemsg {
// States by name in test reports.
inline void PrintTo(State state, std::ostream* out) {
    *out << (state == State::Ended ? std::string_view("Ended") : stateRow(state).name);
}
}  // namespace leavemsg

namespace leavemsg::testing {

// The text of cells [first, last] of a row as the terminal shows it (glyphs in UTF-8).
inline std::string rowText(const Console& console, int row, int first = 1, int last = 80) {
    std::string text;
    for (int column = first; column <= last; ++column) text += utf8Of(glyphOf(console.cell(row, column).character));
    return text;
}

// A text in code page 437 bytes as the terminal shows it.
inline std::string shown(std::string_view cp437) {
    std::string text;
    for (char c : cp437) text += utf8Of(glyphOf(static_cast<unsigned char>(c)));
    return text;
}

// True when every cell [first, last] of the row has these colours.
inline ::testing::AssertionResult rowHasColors(const Console& console, int row, int first, int last,
                                               int foreground, int background) {
    const auto expected = makeAttribute(foreground, background);
    for (int column = first; column <= last; ++column) {
        const auto actual = console.cell(row, column).attribute;
        if (actual != expected) {
            return ::testing::AssertionFailure()
                   << "row " << row << " column " << column << " has attribute 0x" << std::hex << int(actual)
                   << ", expected 0x" << int(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// The whole program on the scripted terminal. A test scripts keys, runs a
// state until the script runs out, and reads the cells.
class ScreenTest : public ::testing::Test {
protected:
    // 09:07:05 on 5 March 2001 unless a test sets another time.
    static constexpr LocalDateTime DefaultTime{2001, 3, 5, 9, 7, 5};

    ScriptedTerminal terminal;
    Console console{terminal};
    FixedClock clock{DefaultTime};
    RunState run;
    RecordingFailureLog failureLog;
    Session session{console, clock, run, failureLog};
    ScratchFolder folder;

    // Runs the program from `start` until it ends or the key script runs out.
    // Returns the result of a program that ended, or nullopt when it was still waiting.
    std::optional<ProgramResult> runFrom(State start) {
        try {
            return runProgram(session, start);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }

    // Runs a single state and returns the state it leads to, or nullopt when
    // the script ran out while it waited.
    std::optional<State> runState(State state) {
        try {
            return leavemsg::runState(session, state);
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }

    // Runs the states from `start` as the program does until `last` has run
    // (a screen drawn in parts, such as the idle screen's frame, panel and
    // key loop), and returns the state `last` leads to, or nullopt when the
    // script ran out on the way.
    std::optional<State> runThrough(State start, State last) {
        try {
            State state = start;
            for (;;) {
                const State next = leavemsg::runState(session, state);
                if (state == last || next == State::Ended) return next;
                state = next;
            }
        } catch (const ScriptExhausted&) {
            return std::nullopt;
        }
    }

    std::string row(int r, int first = 1, int last = 80) const { return rowText(console, r, first, last); }
};

}  // namespace leavemsg::testing
