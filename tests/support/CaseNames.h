#pragma once
// Names for the cases of parameterised suites, so ctest lists the same
// readable names on every build (without them GoogleTest prints a case as its
// raw bytes, which change from build to build). This is the one home of the
// name generator: every INSTANTIATE_TEST_SUITE_P passes CaseName{}.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace leavemsg::testing {

// A case's words as a test name: letters and digits kept, the rest as '_'.
inline std::string testNameOf(std::string_view words) {
    std::string name;
    for (char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.empty() ? std::string("unnamed") : name;
}

// The name generator for suites whose cases have a `name` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};

}  // namespace leavemsg::testing
