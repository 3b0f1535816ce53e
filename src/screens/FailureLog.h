#pragma once

#include <string>

namespace leavemsg {

// Where the desk reports each wrong password, so the owner can see when
// someone tried to guess it: the system journal in the program, a record of
// the calls in tests.
class FailureLog {
public:
    virtual ~FailureLog() = default;
    // Never given what was typed: only how many wrong passwords came in a row.
    virtual void wrongPassword(int failuresInARow) = 0;
    // The desk's record of wrong passwords (PWFAIL.TXT) could not be read,
    // stored or cleared; the gate goes on all the same.
    virtual void recordNotKept(const std::string& reason) { static_cast<void>(reason); }
};

}  // namespace leavemsg
