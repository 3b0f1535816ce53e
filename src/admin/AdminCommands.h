#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/Cell.h"

namespace leavemsg::admin {

// The words after the command's name on the command line.
using Arguments = std::vector<std::string>;

// Each command works on the files of the current folder and returns the exit
// status: 0 done, 1 refused or failed, 2 a wrong command line.
int splashCommand(const Arguments& arguments);
int previewCommand(const Arguments& arguments);
int listCommand(const Arguments& arguments);
int watchCommand(const Arguments& arguments);
int deleteCommand(const Arguments& arguments);
int clearCommand(const Arguments& arguments);
int passwdCommand(const Arguments& arguments);
int failuresCommand(const Arguments& arguments);

// The project's own splash design, shown when no picture file is given.
ScreenCells builtInSplash();

// Shared by the commands.
bool asksForHelp(const Arguments& arguments);
int showHelp(std::string_view helpText);
// "leavemsg-admin splash: <problem> (try ...)" on stderr; status 2.
int usageError(std::string_view command, std::string_view problem);
// "leavemsg-admin splash: <reason>" on stderr; status 1.
int failure(std::string_view command, std::string_view reason);

// The whole file. Throws FileFailure (NotFound, ReadFailed).
std::vector<std::uint8_t> readWholeFile(const std::string& path);

}  // namespace leavemsg::admin
