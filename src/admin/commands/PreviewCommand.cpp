// leavemsg-admin preview [FILE]: shows a screen image in this terminal.
#include <unistd.h>

#include <iostream>

#include "admin/commands/AdminCommands.h"
#include "admin/pictures/TerminalText.h"
#include "admin/shared/CommandLine.h"
#include "console/ScreenImage.h"
#include "files/FileDescriptor.h"
#include "files/FileNames.h"

namespace leavemsg::admin {

namespace {

constexpr std::string_view PreviewHelp =
    "Usage: leavemsg-admin preview [FILE]\n"
    "Shows a screen image (by default USR.SCR in the current folder) in this terminal,\n"
    "25 rows of 80 cells in their colours and code page 437 glyphs, and ends. A file\n"
    "that leavemsg could not show is refused with the reason leavemsg would give, and\n"
    "the exit status is 1. The terminal should show UTF-8 and be 80 columns wide;\n"
    "the last row has no line end there, so an 80x25 terminal shows the whole image.\n"
    "Anything but a regular file is refused without waiting on it; run as root, a FILE\n"
    "must be reached without a symbolic link, through folders that only root or the\n"
    "user who ran sudo can change.\n\n"
    "  --help  show this text and end\n";

}  // namespace

int previewCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, {});
    if (line.help) return showHelp(PreviewHelp);
    if (line.operands.size() + (line.wrong ? 1 : 0) > 1) return usageError("preview", "takes at most one FILE");
    if (line.wrong) return usageError("preview", "has no option " + line.wrong->word);
    const std::string path = line.operands.empty() ? SplashImageFileName : line.operands[0];

    // The desk's own loader on a blank screen, so the image is placed, and
    // refused, exactly as at the desk.
    ScreenCells cells{};
    ImageLoadResult result;
    if (!line.operands.empty() && ::geteuid() == 0) {
        // A file named by root's caller: opened so that no other user chose which file it is.
        const FileDescriptor file = openInputFile(path);
        result = loadScreenImageFrom(cells, file.get(), path);
    } else {
        result = loadScreenImageFile(cells, path);
    }
    if (!result.loaded) return failure("preview", result.reason);
    std::string text = terminalTextOf(cells);
    // A line end after the last row would scroll an 80x25 terminal's first row
    // away; a file or a pipe keeps it, so it gets 25 whole lines.
    if (::isatty(STDOUT_FILENO)) text.pop_back();
    std::cout << text << std::flush;
    return 0;
}

}  // namespace leavemsg::admin
