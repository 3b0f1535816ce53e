#include "admin/MessageCommand.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>  // strsignal
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"

namespace leavemsg::admin {

namespace {

// Writes all of `bytes`; a program that ends without reading them all is no
// failure of the watch (its status tells what happened).
void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return;  // EPIPE: the program closed its input
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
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

}  // namespace

MessageCommand::MessageCommand(std::vector<std::string> words) : words_(std::move(words)) {}

std::string MessageCommand::run(std::string_view input) const {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "could not be started: " + describeError(errno);
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe there.
    std::vector<char*> argv;
    for (const std::string& word : words_) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const std::string startFailure = "leavemsg-admin watch: " + words_.front() + " could not be started\n";
    sigset_t nothingBlocked;
    sigemptyset(&nothingBlocked);

    const pid_t child = ::fork();
    if (child < 0) return "could not be started: " + describeError(errno);
    if (child == 0) {
        // The program starts with the signals as a program usually does, not
        // as the watch keeps them.
        ::signal(SIGPIPE, SIG_DFL);
        ::sigprocmask(SIG_SETMASK, &nothingBlocked, nullptr);
        if (::dup2(readEnd.get(), STDIN_FILENO) < 0) ::_exit(127);
        ::execvp(argv[0], argv.data());
        [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, startFailure.data(), startFailure.size());
        ::_exit(127);
    }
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
