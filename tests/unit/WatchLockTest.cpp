// The watch reads MESSAGE.TXT without holding its lock: it takes the shared
// lock only to learn how far the file goes, so a visitor's message never
// waits behind the watch's first scan of a large file.
//
// This test binary takes every flock() first (then hands it on): while the
// watch holds a lock on a file, the bytes the process reads meanwhile are
// counted (/proc/self/io, rchar).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "admin/commands/AdminCommands.h"
#include "files/MessageFile.h"
#include "support/RecordBytes.h"
#include "support/ScratchFolder.h"

namespace {

std::atomic<bool> counting{false};
std::mutex lockMutex;
std::map<int, std::uint64_t> heldSince;  // descriptor -> bytes read by the process when its lock was taken
std::uint64_t mostReadUnderLock = 0;
int locksTaken = 0;

std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") return value;
    }
    return 0;
}

}  // namespace

extern "C" int flock(int descriptor, int operation) {
    using Flock = int (*)(int, int);
    static const auto realFlock = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    const int result = realFlock(descriptor, operation);
    if (result != 0 || !counting) return result;
    const std::lock_guard<std::mutex> guard(lockMutex);
    if ((operation & LOCK_UN) != 0) {
        const auto held = heldSince.find(descriptor);
        if (held != heldSince.end()) {
            mostReadUnderLock = std::max(mostReadUnderLock, bytesReadSoFar() - held->second);
            heldSince.erase(held);
        }
    } else if (heldSince.find(descriptor) == heldSince.end()) {
        ++locksTaken;
        heldSince[descriptor] = bytesReadSoFar();
    }
    return result;
}

namespace {

TEST(WatchLockTest, TheFirstScanOfALargeFileReadsWithoutTheLock) {
    leavemsg::testing::ScratchFolder folder;
    const leavemsg::MessageRecord record =
        leavemsg::testing::deskRecord("Visitor", "04/12/93", "0915", std::vector<std::string>(7, std::string(67, 'x')));
    std::string file;
    for (int k = 0; k < 3000; ++k) file += leavemsg::MessageFile::recordBytes(record);
    folder.write("MESSAGE.TXT", file);

    // The signals that end the watch are blocked in both threads, so that
    // the one sent below goes to the watch's signal descriptor.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, number);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &ending, &before), 0);
    // The watch writes its state once its first look is over: then it is ended.
    std::thread ender([] {
        struct stat status {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::stat("state", &status) != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(::getpid(), SIGTERM);
    });
    counting = true;
    const int status = leavemsg::admin::watchCommand({"--state", "state"});
    counting = false;
    ender.join();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

    EXPECT_EQ(status, 0);
    EXPECT_GE(locksTaken, 1);
    // The length and the last bytes, where a code 26 may stand: nothing like the whole file.
    EXPECT_LT(mostReadUnderLock, 64u * 1024) << "of " << file.size() << " bytes";
    EXPECT_TRUE(heldSince.empty());
}

}  // namespace
