#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace leavemsg::admin {

// A program that the watch hands each new message to, e.g. a mail or push
// script. It is run directly (posix_spawnp, searched in PATH), never through
// a shell, and the message goes to its standard input only: a message is a
// stranger's text, and no byte of it can become part of a command line, an
// argument or the environment. posix_spawn starts it without copying the
// watch, whose memory grows with the message file.
class MessageCommand {
public:
    explicit MessageCommand(std::vector<std::string> words);

    // Why the program cannot be run, or nothing when it can: it is found (in
    // PATH when its name holds no slash, as posix_spawnp looks for it), and
    // is a regular file that this user may run.
    std::optional<std::string> whyNotRunnable() const;

    // Runs the program with `input` on its standard input and waits for it to
    // end. Returns what went wrong ("ended with status 3", "was ended by
    // signal 9 (Killed)", "could not be started: ..."), or nothing when it
    // ended with status 0.
    std::string run(std::string_view input) const;

    const std::string& name() const { return words_.front(); }

private:
    std::vector<std::string> words_;
};

}  // namespace leavemsg::admin
