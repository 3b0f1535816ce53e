#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "console/Cell.h"

namespace leavemsg {

// A saved screen image: a 7-byte header (mark, segment, offset, length, all
// words little-endian) and then the cell bytes.
inline constexpr int ScreenImageHeaderBytes = 7;
inline constexpr std::uint16_t ColourTextSegment = 0xB800;
inline constexpr std::uint8_t ScreenImageMark = 0xFD;

// Places the bytes of an image file onto the cells: data byte p lands at screen
// byte offset + p; bytes past the 4000th screen byte are dropped. Returns the
// empty text when the file held its whole header and data, else the reason;
// whatever data there was is placed either way.
std::string placeScreenImage(ScreenCells& cells, std::span<const std::uint8_t> file);

// The outcome of loading an image file: empty reason on success.
struct ImageLoadResult {
    bool loaded = false;
    std::string reason;
};

// Reads the image file at `path` and places it onto the cells. Fails, with a
// reason that names the file, when the file is missing, unreadable or shorter
// than its header says; whatever data it held stays placed.
ImageLoadResult loadScreenImageFile(ScreenCells& cells, const std::string& path);
// The same for a file already open for reading; `name` stands for it in the reason.
ImageLoadResult loadScreenImageFrom(ScreenCells& cells, int descriptor, const std::string& name);

// The bytes of a whole-screen image file of the given cells.
std::string screenImageBytes(const ScreenCells& cells);

}  // namespace leavemsg
