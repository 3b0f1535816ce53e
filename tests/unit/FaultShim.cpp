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

constexpr std::size_t SystemCallCount = 8;
std::array<ArmedFault, SystemCallCount> faults;

// ShortTransfers: 0 when off, else the most bytes a call moves.
std::atomic<std::size_t> mostBytesMoved{0};
std::atomic<int> transferCalls{0};
std::atomic<int> interrupted{0};

// Whether this read or write is to be interrupted (errno set then); else the
// length it may move.
bool interruptsNow(std::size_t& length) {
    const std::size_t most = mostBytesMoved.load();
    if (most == 0) return false;
    if (transferCalls.fetch_add(1) % 2 == 0) {
        ++interrupted;
        errno = EINTR;
        return true;
    }
    if (length > most) length = most;
    return false;
}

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

ShortTransfers::ShortTransfers(std::size_t mostBytes) {
    transferCalls = 0;
    interrupted = 0;
    mostBytesMoved = mostBytes;
}

ShortTransfers::~ShortTransfers() { mostBytesMoved = 0; }

int ShortTransfers::interruptedCalls() const { return interrupted.load(); }

}  // namespace leavemsg::testing

using leavemsg::testing::SystemCall;

extern "C" {

ssize_t pwrite(int descriptor, const void* bytes, size_t length, off_t position) {
    static auto* real = leavemsg::testing::next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    if (leavemsg::testing::failsNow(SystemCall::Pwrite) || leavemsg::testing::interruptsNow(length)) return -1;
    return real(descriptor, bytes, length, position);
}

ssize_t write(int descriptor, const void* bytes, size_t length) {
    static auto* real = leavemsg::testing::next<ssize_t(int, const void*, size_t)>("write");
    if (leavemsg::testing::failsNow(SystemCall::Write) || leavemsg::testing::interruptsNow(length)) return -1;
    return real(descriptor, bytes, length);
}

ssize_t pread(int descriptor, void* bytes, size_t length, off_t position) {
    static auto* real = leavemsg::testing::next<ssize_t(int, void*, size_t, off_t)>("pread");
    if (leavemsg::testing::failsNow(SystemCall::Pread) || leavemsg::testing::interruptsNow(length)) return -1;
    return real(descriptor, bytes, length, position);
}

ssize_t read(int descriptor, void* bytes, size_t length) {
    static auto* real = leavemsg::testing::next<ssize_t(int, void*, size_t)>("read");
    if (leavemsg::testing::failsNow(SystemCall::Read) || leavemsg::testing::interruptsNow(length)) return -1;
    return real(descriptor, bytes, length);
}

int mkostemp(char* pattern, int flags) {
    static auto* real = leavemsg::testing::next<int(char*, int)>("mkostemp");
    if (leavemsg::testing::failsNow(SystemCall::Mkostemp)) return -1;
    return real(pattern, flags);
}

// A new name in a folder: where an unnamed temporary gets its name. It fails
// with mkostemp, as both do in a folder where nothing can be made.
int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static auto* real = leavemsg::testing::next<int(int, const char*, int, const char*, int)>("linkat");
    if (leavemsg::testing::failsNow(SystemCall::Mkostemp)) return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int unlink(const char* path) noexcept {
    static auto* real = leavemsg::testing::next<int(const char*)>("unlink");
    if (leavemsg::testing::failsNow(SystemCall::Unlink)) return -1;
    return real(path);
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
