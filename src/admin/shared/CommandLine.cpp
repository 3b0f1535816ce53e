#include "admin/shared/CommandLine.h"

#include <getopt.h>

#include <algorithm>

namespace leavemsg::admin {

namespace {

// A long option's value past any character, so an unknown short option
// (optopt, a character) is told from a long one.
constexpr int FirstLongOption = 256;
constexpr int HelpOption = FirstLongOption - 1;

}  // namespace

bool CommandLine::has(std::size_t option) const {
    return std::any_of(given.begin(), given.end(), [option](const auto& one) { return one.first == option; });
}

std::optional<std::string> CommandLine::valueOf(std::size_t option) const {
    std::optional<std::string> value;
    for (const auto& [index, text] : given) {
        if (index == option) value = text;
    }
    return value;
}

CommandLine readCommandLine(const Arguments& arguments, std::span<const CommandOption> options) {
    std::vector<std::string> names;  // NUL-ended, without the "--"
    for (const CommandOption& one : options) names.emplace_back(one.name.substr(2));
    std::vector<option> table;
    for (std::size_t i = 0; i < options.size(); ++i) {
        table.push_back({names[i].c_str(), options[i].takesValue ? required_argument : no_argument, nullptr,
                         FirstLongOption + static_cast<int>(i)});
    }
    table.push_back({"help", no_argument, nullptr, HelpOption});
    table.push_back({nullptr, 0, nullptr, 0});

    std::string commandName = "leavemsg-admin";
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{commandName.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);

    CommandLine line;
    ::opterr = 0;
    ::optind = 0;  // glibc's full start: each call reads afresh
    // "-": the words that are no option come in order, as 1, so none is moved
    // and POSIXLY_CORRECT changes nothing; ":": a missing value comes as ':'.
    for (int found; (found = ::getopt_long(argc, argv.data(), "-:h", table.data(), nullptr)) != -1;) {
        if (found == 1) {
            line.operands.emplace_back(::optarg);
        } else if (found == 'h' || found == HelpOption) {
            line.help = true;
        } else if (found >= FirstLongOption) {
            const auto index = static_cast<std::size_t>(found - FirstLongOption);
            line.given.emplace_back(index, ::optarg != nullptr ? ::optarg : "");
            if (options[index].endsOptions) {
                line.rest.assign(arguments.begin() + (::optind - 1), arguments.end());
                return line;
            }
        } else if (found == ':') {
            if (!line.wrong) line.wrong = CommandLine::WrongOption{argv[::optind - 1], true};
        } else if (!line.wrong) {
            const bool shortOption = ::optopt > 0 && ::optopt < HelpOption;
            line.wrong = CommandLine::WrongOption{
                shortOption ? "-" + std::string(1, static_cast<char>(::optopt)) : std::string(argv[::optind - 1])};
        }
    }
    // After "--" every word is one that is no option.
    for (int i = ::optind; i < argc; ++i) line.operands.emplace_back(argv[i]);
    return line;
}

}  // namespace leavemsg::admin
