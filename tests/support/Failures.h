#pragma once
// Catching the failure a file operation throws, so a test can check its reason
// and words. This is the one home of the catcher: test files use it instead of
// writing out try { ... } catch (const FileFailure&) each time.

#include <concepts>
#include <optional>

#include "files/FileFailure.h"

namespace leavemsg::testing {

// The FileFailure that `action` throws, or nothing when it returns normally.
// Any other exception goes on to the test framework, which reports it.
template <std::invocable Action>
std::optional<FileFailure> fileFailureOf(Action&& action) {
    try {
        static_cast<void>(action());
    } catch (const FileFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace leavemsg::testing
