#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/FileDescriptor.h"

namespace leavemsg::admin {

// The words after the command's name on the command line.
using Arguments = std::vector<std::string>;

// Shared by the commands.
bool asksForHelp(const Arguments& arguments);
int showHelp(std::string_view helpText);
// "leavemsg-admin splash: <problem> (try ...)" on stderr; status 2.
int usageError(std::string_view command, std::string_view problem);
// "leavemsg-admin splash: <reason>" on stderr; status 1.
int failure(std::string_view command, std::string_view reason);

// An input file named on the command line, opened for reading. Run by any
// user but root, it is opened as any tool opens it, with that user's rights;
// run as root, as openTrustedInput does (no link followed, no folder on the
// way that another user can change). Either way a FIFO or device is refused
// without waiting on it. Throws FileFailure or PathRefused.
FileDescriptor openInputFile(const std::string& path);

// The whole input file, refused when it holds more than `limit` bytes.
// Throws FileFailure (NotFound, ReadFailed) or PathRefused.
std::vector<std::uint8_t> readInputFile(const std::string& path, std::size_t limit);

}  // namespace leavemsg::admin
