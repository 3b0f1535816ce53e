#pragma once
// Faults of the system calls that the file code makes, for the cases that no
// real file can give on demand: a full disk, a cut that fails after a short
// write, a folder that cannot be flushed. This test binary defines pwrite,
// write, ftruncate and fsync itself; calls from the code under test come here
// first and go on to the C library unless a fault is armed.

namespace leavemsg::testing {

enum class SystemCall { Pwrite, Write, Ftruncate, Fsync };

// While it lives, `call` fails with `error` in this process, once
// `callsBefore` calls of it have gone through (then every call fails).
class InjectedFault {
public:
    InjectedFault(SystemCall call, int error, int callsBefore = 0);
    ~InjectedFault();
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    // How many calls it has failed so far.
    int failedCalls() const;

private:
    SystemCall call_;
};

}  // namespace leavemsg::testing
