#pragma once

#include <string>
#include <string_view>

namespace leavemsg {

// Where the desk reports each wrong password, so the owner can see when
// someone tried to guess it, and why it did not show the owner's status file:
// the system journal in the program, a record of the calls in tests.
class FailureLog {
public:
    virtual ~FailureLog() = default;
    // Never given what was typed: only how many wrong passwords came in a row.
    virtual void wrongPassword(int failuresInARow) = 0;
    // The desk's record of wrong passwords (PWFAIL.TXT) could not be read,
    // stored or cleared; the gate goes on all the same.
    virtual void recordNotKept(const std::string& reason) { static_cast<void>(reason); }
    // The status file was not taken: why, and what the desk does instead.
    virtual void statusNotTaken(std::string_view why) { static_cast<void>(why); }
    // Storing a message had to set MESSAGE.TXT right first (MessageFile::
    // describeRepair says what was done): worth the owner's notice, since
    // it means a crash, a full disk or a hand edit came before.
    virtual void messageFileRepaired(const std::string& what) { static_cast<void>(what); }
};

}  // namespace leavemsg
