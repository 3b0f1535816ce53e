#pragma once

#include "screens/FailureLog.h"

namespace leavemsg {

// The system journal through syslog(3), under the name "leavemsg" in the
// authpriv facility, where login failures go. Opened for as long as it lives.
class SystemJournal final : public FailureLog {
public:
    SystemJournal();
    ~SystemJournal() override;
    SystemJournal(const SystemJournal&) = delete;
    SystemJournal& operator=(const SystemJournal&) = delete;

    // "wrong password at the desk (3 in a row)", a warning.
    void wrongPassword(int failuresInARow) override;
    // "MESSAGE.TXT: ...", a warning of the user facility.
    void messageFileRepaired(const std::string& what) override;
    // "the record of wrong passwords was not kept: <reason>", an error.
    void recordNotKept(const std::string& reason) override;
    // "owner's status not taken: STATUS.TXT: ...", a warning.
    void statusNotTaken(std::string_view why) override;
};

}  // namespace leavemsg
