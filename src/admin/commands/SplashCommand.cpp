// leavemsg-admin splash [FILE]: writes the splash screen USR.SCR.
#include <iostream>
#include <variant>

#include "admin/commands/AdminCommands.h"
#include "admin/pictures/AnsiArt.h"
#include "admin/pictures/BuiltInSplash.h"
#include "admin/shared/CommandLine.h"
#include "admin/shared/WrittenFileOwner.h"
#include "console/ScreenImage.h"
#include "files/FileNames.h"
#include "files/ReplaceFile.h"

namespace leavemsg::admin {

namespace {

// Turns at most one picture file, or the built-in design, into a grid of screen cells and stores
// it as the splash image in the current folder. The command line is settled first, then the file's
// owner, then the cells; the write comes last, so a fault found in the picture leaves an existing
// image alone. Both picture readers give the same variant, an error or the cells, so one path
// serves plain text and ANSI art.
constexpr std::string_view SplashHelp =
    "Usage: leavemsg-admin splash [FILE]\n"
    "Writes USR.SCR in the current folder: the splash screen that leavemsg shows for\n"
    "about three seconds when it starts (a whole 80x25 colour screen image).\n\n"
    "  without FILE  the built-in design\n"
    "  FILE          plain UTF-8 text of up to 25 lines of up to 80 characters, shown\n"
    "                white on black; every character must be one that code page 437\n"
    "                has (box lines, shading, accented letters are fine)\n"
    "  FILE          ANSI art: code page 437 bytes with colour escapes (SGR colours,\n"
    "                bold as bright, blink), cursor forward, CR and LF, at most 80x25;\n"
    "                a SAUCE record at the end is ignored\n\n"
    "A FILE is taken as ANSI art when its name ends in .ans, when it holds an escape\n"
    "byte or when it is not valid UTF-8. A fault in FILE is reported with its line and\n"
    "column, and USR.SCR is then left as it was. An existing USR.SCR is replaced.\n"
    "FILE must be a regular file of at most 1 MiB; a FIFO or device is refused at once.\n"
    "Run as root, FILE must be reached without a symbolic link, through folders that\n"
    "only root or the user who ran sudo can change (a picture in your home is fine,\n"
    "one in the desk's folder is not).\n"
    "USR.SCR has mode 0600 and belongs to the folder's owner (also when run as root).\n\n"
    "  --help  show this text and end\n";

constexpr const char* ImageFile = SplashImageFileName;
constexpr mode_t ImageFileMode = 0600;  // read by the desk's own user only
// An 80x25 picture is a few kilobytes, even with a colour escape before every
// cell and a SAUCE record; anything much larger is no picture of this size.
constexpr std::size_t MostPictureBytes = 1 << 20;

}  // namespace

int splashCommand(const Arguments& arguments) {
    const CommandLine line = readCommandLine(arguments, {});
    if (line.help) return showHelp(SplashHelp);
    // A wrong option counts as one more operand here. With one file and one unknown option the sum
    // is 1 + 1 = 2 and this message appears; an unknown option alone gives 0 + 1 = 1 and is named
    // by the next check.
    if (line.operands.size() + (line.wrong ? 1 : 0) > 1) return usageError("splash", "takes at most one FILE");
    if (line.wrong) return usageError("splash", "has no option " + line.wrong->word);

    const auto owner = ownerOfWrittenFiles(ImageFile);
    ScreenCells cells = builtInSplash();
    std::string source = "the built-in design";
    if (!line.operands.empty()) {
        const std::string& path = line.operands[0];
        const auto bytes = readInputFile(path, MostPictureBytes);
        // The path goes along with the bytes because the file's name can decide the format as well
        // as its content.
        const bool ansi = looksLikeAnsiArt(bytes, path);
        const ArtReading reading = ansi ? readAnsiArt(bytes) : readTextArt(bytes);
        if (const auto* error = std::get_if<ArtError>(&reading)) {
            return failure("splash", path + ": " + error->describe() + " (" + ImageFile + " not written)");
        }
        cells = std::get<ScreenCells>(reading);
        source = path + (ansi ? " (ANSI art)" : " (plain text)");
    }
    // An exception from the write passes out of this function, so the line that reports success is
    // printed only after replaceFile has returned.
    replaceFile(ImageFile, screenImageBytes(cells), ImageFileMode, owner);
    std::cout << ImageFile << " written from " << source << ".\n";
    return 0;
}

}  // namespace leavemsg::admin
