// Arbitrary bytes as a splash image file and as picture input for the owner's
// tool: the image loader, the ANSI art reader and the plain text reader must
// never crash or hang, and a picture that reads must make an image that loads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>

#include "admin/pictures/AnsiArt.h"
#include "console/ScreenImage.h"

using namespace leavemsg;

namespace {

void checkPictureLoads(const ArtReading& reading) {
    const auto* cells = std::get_if<ScreenCells>(&reading);
    if (cells == nullptr) return;
    const std::string image = screenImageBytes(*cells);
    ScreenCells loaded{};
    const std::string reason =
        placeScreenImage(loaded, std::span(reinterpret_cast<const std::uint8_t*>(image.data()), image.size()));
    if (!reason.empty() || loaded != *cells) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    ScreenCells cells{};
    placeScreenImage(cells, bytes);
    checkPictureLoads(readAnsiArt(bytes));
    checkPictureLoads(readTextArt(bytes));
    return 0;
}
