#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace leavemsg::admin {

// A program that the watch hands each new message to, e.g. a mail or push
// script. It is run directly (fork and execvp, searched in PATH), never
// through a shell, and the message goes to its standard input only: a
// message is a stranger's text, and no byte of it can become part of a
// command line, an argument or the environment.
class MessageCommand {
public:
    explicit MessageCommand(std::vector<std::string> words);

    // Runs the program with `input` on its standard input and waits for it to
    // end. Returns what went wrong ("ended with status 3", "was ended by
    // signal 9 (Killed)"), or nothing when it ended with status 0. A program
    // that cannot be found or run ends with status 127, as in a shell, after
    // a line on standard error that says so.
    std::string run(std::string_view input) const;

    const std::string& name() const { return words_.front(); }

private:
    std::vector<std::string> words_;
};

}  // namespace leavemsg::admin
