#include "FaultShim.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace leavemsg::testing {

namespace {

struct ArmedFault {
    std::atomic<bool> armed{false};
    std::atomic<int> callsBefore{0};
    std::atomic<int> error{0};
    std::atomic<int> failed{0};
};

constexpr std::size_t SystemCallCount = 4;
std::array<ArmedFault, SystemCallCount> faults;

ArmedFault& faultOf(SystemCall call) { return faults[static_cast<std::size_t>(call)]; }

// Whether this call is to fail; errno is set when it is.
bool failsNow(SystemCall call) {
    ArmedFault& fault = faultOf(call);
    if (!fault.armed.load()) return false;
    if (fault.callsBefore.fetch_sub(1) > 0) return false;
    ++fault.failed;
    errno = fault.error.load();
    return true;
}

// The C library's own function of that name.
template <typename Function>
Function* next(const char* name) {
    void* found = ::dlsym(RTLD_NEXT, name);
    if (found == nullptr) std::abort();
    return reinterpret_cast<Function*>(found);
}

}  // namespace

InjectedFault::InjectedFault(SystemCall call, int error, int callsBefore) : call_(call) {
    ArmedFault& fault = faultOf(call);
    fault.callsBefore = callsBefore;
    fault.error = error;
    fault.failed = 0;
    fault.armed = true;
}

InjectedFault::~InjectedFault() { faultOf(call_).armed = false; }

int InjectedFault::failedCalls() const { return faultOf(call_).failed.load(); }

}  // namespace leavemsg::testing

using leavemsg::testing::SystemCall;

extern "C" {

ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t position) {
    static auto* real = leavemsg::testing::next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    if (leavemsg::testing::failsNow(SystemCall::Pwrite)) return -1;
    return real(descriptor, bytes, length, position);
}

ssize_t write(int descriptor, const void* bytes, size_t length) {
    static auto* real = leavemsg::testing::next<ssize_t(int, const void*, size_t)>("write");
    if (leavemsg::testing::failsNow(SystemCall::Write)) return -1;
    return real(descriptor, bytes, length);
}

int ftruncate(int descriptor, off_t length) noexcept {
    static auto* real = leavemsg::testing::next<int(int, off_t)>("ftruncate");
    if (leavemsg::testing::failsNow(SystemCall::Ftruncate)) return -1;
    return real(descriptor, length);
}

int fsync(int descriptor) {
    static auto* real = leavemsg::testing::next<int(int)>("fsync");
    if (leavemsg::testing::failsNow(SystemCall::Fsync)) return -1;
    return real(descriptor);
}

}  // extern "C"
