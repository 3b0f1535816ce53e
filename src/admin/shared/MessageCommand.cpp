#include "admin/shared/MessageCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>  // strsignal
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"

extern char** environ;

namespace leavemsg::admin {

namespace {

// Writes all of `bytes`; a program that ends without reading them all is no
// failure of the watch (its status tells what happened).
void writeAll(int descriptor, std::string_view bytes) {
    static_cast<void>(writeFully(descriptor, bytes));  // EPIPE: the program closed its input
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return code == 0 ? std::string() : "ended with status " + std::to_string(code);
    }
    if (WIFSIGNALED(status)) {
        const int number = WTERMSIG(status);
        return "was ended by signal " + std::to_string(number) + " (" + ::strsignal(number) + ")";
    }
    return "ended in an unknown way";
}

// What a program started for a message is given: its input from the pipe,
// and the signals as a program usually starts with them, not as the watch
// keeps them (SIGPIPE ignored, the ending signals blocked).
class SpawnSettings {
public:
    explicit SpawnSettings(int input) {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        ok_ = ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO) == 0;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ok_ = ok_ && ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              ::posix_spawnattr_setsigdefault(&attributes_, &defaults) == 0 &&
              ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSettings() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool ok_ = false;
};

// Why the file at `path` cannot be run, or nothing.
std::optional<std::string> whyNotRunnableAt(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return describeError(errno);
    if (!S_ISREG(status.st_mode)) return std::string("it is not a regular file");
    if (::access(path.c_str(), X_OK) != 0) return describeError(errno);
    return std::nullopt;
}

}  // namespace

MessageCommand::MessageCommand(std::vector<std::string> words) : words_(std::move(words)) {}

std::optional<std::string> MessageCommand::whyNotRunnable() const {
    const std::string& program = name();
    if (program.empty()) return std::string("no program named");
    if (program.find('/') != std::string::npos) return whyNotRunnableAt(program);
    // The same search as posix_spawnp's: each folder of PATH in turn, an
    // empty one standing for the current folder.
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    std::optional<std::string> firstProblem;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = folders.substr(at, end - at);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0) {
            const auto problem = whyNotRunnableAt(candidate);
            if (!problem) return std::nullopt;
            if (!firstProblem) firstProblem = candidate + ": " + *problem;
        }
        if (end == folders.size()) break;
        at = end + 1;
    }
    return firstProblem ? *firstProblem : "not found in PATH";
}

std::string MessageCommand::run(std::string_view input) const {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "could not be started: " + describeError(errno);
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);

    std::vector<char*> argv;
    for (const std::string& word : words_) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const SpawnSettings settings(readEnd.get());
    if (!settings.ok()) return "could not be started: " + describeError(ENOMEM);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, argv[0], settings.actions(), settings.attributes(), argv.data(), environ);
    if (error != 0) return "could not be started: " + describeError(error);
    readEnd.close();
    writeAll(writeEnd.get(), input);
    writeEnd.close();

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return "could not be waited for: " + describeError(errno);
    }
    return describeStatus(status);
}

}  // namespace leavemsg::admin
