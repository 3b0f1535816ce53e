#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/FailureLog.h"

namespace leavemsg::testing {

// Keeps what the screens would have sent to the system journal.
class RecordingFailureLog final : public FailureLog {
public:
    void wrongPassword(int failuresInARow) override { wrongPasswords.push_back(failuresInARow); }
    void recordNotKept(const std::string& reason) override { recordsNotKept.push_back(reason); }
    void statusNotTaken(std::string_view why) override { statusReports.emplace_back(why); }
    void messageFileRepaired(const std::string& what) override { messageFileRepairs.push_back(what); }

    // The count in a row of each report, in order.
    std::vector<int> wrongPasswords;
    // The reason of each report that PWFAIL.TXT could not be read, stored or cleared.
    std::vector<std::string> recordsNotKept;
    // Why the status file was not taken, each time, in order.
    std::vector<std::string> statusReports;
    // What each append had to set right in MESSAGE.TXT before its record.
    std::vector<std::string> messageFileRepairs;
};

}  // namespace leavemsg::testing
