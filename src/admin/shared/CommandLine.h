#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admin/shared/CommandSupport.h"

namespace leavemsg::admin {

// One long option of a command ("--json"); --help and -h every command has.
struct CommandOption {
    std::string_view name;    // with its "--"
    bool takesValue = false;  // "--state FILE" or "--state=FILE"
    bool endsOptions = false; // the words after it are not read (watch's --exec CMD ARG...)
};

// A command's words as getopt_long reads them: the options and the other words
// in their order, wherever they stand, until "--" or an option that ends them.
struct CommandLine {
    bool help = false;  // --help or -h, anywhere among the options
    // Each option given, as its place in the command's table and its value ("" for one
    // that takes none), in order.
    std::vector<std::pair<std::size_t, std::string>> given;
    std::vector<std::string> operands;  // the words that are no option, in order
    std::vector<std::string> rest;      // the words after an option that ends the options
    // The first option that is none of the command's ("--xml", "-x"), or the
    // first given without its value ("--state").
    struct WrongOption {
        std::string word;
        bool valueMissing = false;
    };
    std::optional<WrongOption> wrong;

    bool has(std::size_t option) const;
    // The value of the option's last giving.
    std::optional<std::string> valueOf(std::size_t option) const;
};

CommandLine readCommandLine(const Arguments& arguments, std::span<const CommandOption> options);

}  // namespace leavemsg::admin
