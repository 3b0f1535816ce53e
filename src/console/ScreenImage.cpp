#include "console/ScreenImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "files/FileDescriptor.h"
#include "files/FileFailure.h"
#include "files/RegularFile.h"

namespace leavemsg {

namespace {
int word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8);
}
}  // namespace

std::string placeScreenImage(ScreenCells& cells, std::span<const std::uint8_t> file) {
    if (file.size() < ScreenImageHeaderBytes) return "the file ends inside its 7-byte header";
    // The mark (byte 0) is not checked, and the segment is not either: an image
    // saved from any segment is placed as if it were the colour text screen.
    const int offset = word(file, 3);
    const int length = word(file, 5);
    const auto data = file.subspan(ScreenImageHeaderBytes);
    const std::size_t available = std::min<std::size_t>(data.size(), static_cast<std::size_t>(length));
    for (std::size_t p = 0; p < available; ++p) {
        const std::size_t screenByte = static_cast<std::size_t>(offset) + p;
        if (screenByte >= ScreenBytes) break;
        Cell& cell = cells[screenByte / 2];
        if (screenByte % 2 == 0) {
            cell.character = data[p];
        } else {
            cell.attribute = data[p];
        }
    }
    if (data.size() < static_cast<std::size_t>(length)) {
        return "the file ends after " + std::to_string(data.size()) + " of the " +
               std::to_string(length) + " data bytes its header gives";
    }
    return {};
}

ImageLoadResult loadScreenImageFile(ScreenCells& cells, const std::string& path) {
    // A FIFO or device named USR.SCR must not make the start hang: it is
    // refused as a file that cannot be opened.
    FileDescriptor file;
    try {
        file = openRegularFile(path, O_RDONLY, FileFailure::Reason::ReadFailed);
    } catch (const FileFailure& failure) {
        return {false, failure.reason() == FileFailure::Reason::NotFound ? path + ": file not found" : failure.what()};
    }
    return loadScreenImageFrom(cells, file.get(), path);
}

ImageLoadResult loadScreenImageFrom(ScreenCells& cells, int descriptor, const std::string& name) {
    // An image is at most its header and 65535 data bytes; what follows is not looked at.
    std::vector<std::uint8_t> bytes;
    try {
        bytes = readAtMost(descriptor, name, ScreenImageHeaderBytes + 0xFFFF);
    } catch (const FileFailure&) {
        return {false, name + ": the file could not be read"};
    }
    std::string reason = placeScreenImage(cells, bytes);
    if (!reason.empty()) return {false, name + ": " + reason};
    return {true, {}};
}

std::string screenImageBytes(const ScreenCells& cells) {
    std::string bytes;
    bytes.reserve(ScreenImageHeaderBytes + ScreenBytes);
    bytes += static_cast<char>(ScreenImageMark);
    bytes += static_cast<char>(ColourTextSegment & 0xFF);
    bytes += static_cast<char>(ColourTextSegment >> 8);
    bytes += '\0';
    bytes += '\0';
    bytes += static_cast<char>(ScreenBytes & 0xFF);
    bytes += static_cast<char>(ScreenBytes >> 8);
    for (const Cell& cell : cells) {
        bytes += static_cast<char>(cell.character);
        bytes += static_cast<char>(cell.attribute);
    }
    return bytes;
}

}  // namespace leavemsg
