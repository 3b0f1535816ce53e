#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "screens/State.h"

namespace leavemsg {

// One way out of a state: the state it leads to and the key or outcome that takes it.
struct Edge {
    State to{};
    std::string_view when;
};

// The ways out of one state, in the table's order.
class Edges {
public:
    static constexpr std::size_t Most = 6;  // the private menu's six commands

    constexpr Edges(std::initializer_list<Edge> edges) {
        if (edges.size() > Most) throw std::logic_error("a row lists more edges than Edges::Most");
        for (const Edge& edge : edges) edges_[count_++] = edge;
    }
    constexpr const Edge* begin() const { return edges_.data(); }
    constexpr const Edge* end() const { return edges_.data() + count_; }
    constexpr bool leadTo(State state) const {
        for (const Edge& edge : *this) {
            if (edge.to == state) return true;
        }
        return false;
    }

private:
    std::array<Edge, Most> edges_{};
    std::size_t count_ = 0;
};

// What a state does with a failure of the desk's files. `stops` are those
// that end the desk at the failure stop (Program.cpp: the reason on screen,
// any key, exit status 1); `goesOn` are those it tells, on screen or in the
// journal, and goes on. Empty where the state meets none.
struct FailurePolicy {
    std::string_view stops;
    std::string_view goesOn;
};

struct StateRow {
    State state;
    std::string_view name;
    StateFunction run;
    Edges edges;
    FailurePolicy failures;
};

// The row of a screen state (any state but Ended).
const StateRow& stateRow(State state);

// Runs one state's function and returns the state it hands on to. A state
// its row does not list is a programming error: std::logic_error.
State runState(Session& session, State state);

}  // namespace leavemsg
