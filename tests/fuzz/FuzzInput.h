#pragma once
// Fuzz input as an open file (an anonymous file in memory holding the bytes),
// and as keys for the scripted terminal.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "console/Key.h"
#include "support/ScriptedTerminal.h"

namespace leavemsg::fuzzing {

// A descriptor of a memory file holding the bytes, read from the start.
inline int memoryFileOf(const std::uint8_t* data, std::size_t size) {
    const int descriptor = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (descriptor < 0) std::abort();
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(descriptor, data + written, size - written);
        if (count <= 0) std::abort();
        written += static_cast<std::size_t>(count);
    }
    if (::lseek(descriptor, 0, SEEK_SET) != 0) std::abort();
    return descriptor;
}

// Bytes read as keys, so that a few bytes reach any key a screen reads:
// IdlePollByte is a poll that finds no key, ExtendedKeyByte and the byte after
// it are the extended key of that scan code, every other byte is the
// one-character key of that code (letters, Enter 13, Backspace 8, Esc 27, ...).
inline constexpr std::uint8_t IdlePollByte = 0xFF;
inline constexpr std::uint8_t ExtendedKeyByte = 0xE0;

inline void pushKeysOf(ScriptedTerminal& terminal, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == IdlePollByte) {
            terminal.pushIdlePolls(1);
        } else if (bytes[i] == ExtendedKeyByte) {
            if (++i < bytes.size()) terminal.pushKey(keys::extended(bytes[i]));
        } else {
            terminal.pushKey(keys::character(static_cast<char>(bytes[i])));
        }
    }
}

}  // namespace leavemsg::fuzzing
