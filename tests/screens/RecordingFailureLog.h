#pragma once

#include <vector>

#include "screens/FailureLog.h"

namespace leavemsg::testing {

// Keeps what the screens would have sent to the system journal.
class RecordingFailureLog final : public FailureLog {
public:
    void wrongPassword(int failuresInARow) override { wrongPasswords.push_back(failuresInARow); }

    // The count in a row of each report, in order.
    std::vector<int> wrongPasswords;
};

}  // namespace leavemsg::testing
