#pragma once
// Faults of the system calls that the file code makes, for the cases that no
// real file can give on demand: a full disk, a cut that fails after a short
// write, a folder that cannot be flushed, a folder where nothing can be made
// or removed, reads and writes cut short. The test binaries define pwrite,
// write, pread, read, ftruncate, fsync, mkostemp, linkat and unlink
// themselves; calls from the code under test come here first and go on to the
// C library unless a fault is armed. Mkostemp stands for both ways of making a
// temporary's name: mkostemp, and linkat for an unnamed one.

#include <cstddef>

namespace leavemsg::testing {

enum class SystemCall { Pwrite, Write, Ftruncate, Fsync, Mkostemp, Unlink, Read, Pread };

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

// While it lives, every read, pread, write and pwrite in this process moves at
// most `mostBytes` bytes, and every other call is interrupted (EINTR) before
// it moves anything: what a signal, a pipe or a slow device may give, and
// what a caller must take in its stride.
class ShortTransfers {
public:
    explicit ShortTransfers(std::size_t mostBytes);
    ~ShortTransfers();
    ShortTransfers(const ShortTransfers&) = delete;
    ShortTransfers& operator=(const ShortTransfers&) = delete;

    // How many calls were interrupted so far.
    int interruptedCalls() const;
};

}  // namespace leavemsg::testing
