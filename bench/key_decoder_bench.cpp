// What the key decoder costs a key, for a mix of what terminals send: letters, Enter and
// Backspace, cursor and function keys plain and with modifiers, both keypad modes, Alt with a
// letter and UTF-8 characters. Two ways in: one read per key press, as a person types, and
// all the bytes in one read, as a paste or a fast typist fills the terminal's buffer.
//
//   build/bench/key_decoder_bench [rounds]      (default 20000 rounds of the mix)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/KeyDecoder.h"

namespace {

using leavemsg::KeyDecoder;

constexpr std::string_view TypedKeys[] = {
    "a",         "Z",          "7",        "\r",       "\x7f",       " ",
    "\x1b[A",    "\x1b[D",     "\x1bOB",   "\x1bOH",   "\x1b[1;5C",  "\x1b[3~",
    "\x1b[15~",  "\x1b[15;2~", "\x1bOP",   "\x1b[5~",  "\x1bx",      "\x1b[Z",
    "\xc3\xa9",  "\xe2\x96\x88",
};
constexpr long KeysInMix = static_cast<long>(std::size(TypedKeys));

using Clock = std::chrono::steady_clock;

double nanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Drains the decoder; the count keeps the work from being optimised away.
long takeKeys(KeyDecoder& decoder) {
    long count = 0;
    while (auto key = decoder.next()) count += static_cast<long>(!key->empty());
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s [rounds]\n", argv[0]);
        return 2;
    }
    const long expected = rounds * KeysInMix;

    KeyDecoder oneByOne;
    long decoded = 0;
    const auto typedStart = Clock::now();
    for (long round = 0; round < rounds; ++round) {
        for (std::string_view key : TypedKeys) {
            oneByOne.feed(key);
            decoded += takeKeys(oneByOne);
        }
    }
    const double typedNanoseconds = nanosecondsSince(typedStart);
    if (decoded != expected) {
        std::fprintf(stderr, "one key a read: %ld keys decoded, %ld typed\n", decoded, expected);
        return 1;
    }

    std::string burst;
    for (long round = 0; round < rounds; ++round) {
        for (std::string_view key : TypedKeys) burst += key;
    }
    KeyDecoder inOneRead;
    const auto burstStart = Clock::now();
    inOneRead.feed(burst);
    decoded = takeKeys(inOneRead);
    const double burstNanoseconds = nanosecondsSince(burstStart);
    if (decoded != expected) {
        std::fprintf(stderr, "all in one read: %ld keys decoded, %ld typed\n", decoded, expected);
        return 1;
    }

    std::printf("key decoder, %ld keys of a mix of %ld:\n", expected, KeysInMix);
    std::printf("  one key a read    %8.1f ns a key\n", typedNanoseconds / static_cast<double>(expected));
    std::printf("  all in one read   %8.1f ns a key (%zu bytes)\n",
                burstNanoseconds / static_cast<double>(expected), burst.size());
    return 0;
}
