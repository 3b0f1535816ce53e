#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "screens/State.h"

namespace leavemsg {

// A set of states, as a row of the table lists where its screen may lead.
class StateSet {
public:
    constexpr StateSet(std::initializer_list<State> states) {
        for (State state : states) bits_ |= bitOf(state);
    }
    constexpr bool contains(State state) const { return (bits_ & bitOf(state)) != 0; }

private:
    static constexpr std::uint32_t bitOf(State state) { return std::uint32_t{1} << static_cast<unsigned>(state); }
    std::uint32_t bits_ = 0;
};

struct StateRow {
    State state;
    std::string_view name;
    StateFunction run;
    StateSet leadsTo;
};

// The row of a screen state (any state but Ended).
const StateRow& stateRow(State state);

// Runs one state's function and returns the state it hands on to. A state
// its row does not list is a programming error: std::logic_error.
State runState(Session& session, State state);

}  // namespace leavemsg
