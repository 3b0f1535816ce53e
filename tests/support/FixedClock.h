#pragma once

#include "console/Clock.h"

namespace leavemsg::testing {

// A clock that shows whatever the test sets.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime time = {}) : time_(time) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime time) { time_ = time; }

private:
    LocalDateTime time_;
};

}  // namespace leavemsg::testing
