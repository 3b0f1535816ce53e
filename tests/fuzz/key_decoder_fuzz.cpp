// Arbitrary bytes as terminal input. The decoder must account for every byte (each ends up
// in exactly one key or one dropped piece), give only whole key texts, and give the same keys
// however the bytes are split into reads; as UTF-8 and in a character set of one byte a
// character.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/KeyDecoder.h"

using namespace leavemsg;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Takes every piece the decoder has ready; returns the keys and adds up the bytes.
void drain(KeyDecoder& decoder, std::vector<Key>& keys, std::size_t& bytes) {
    // Each piece takes at least one byte, so this ends.
    while (auto piece = decoder.nextPiece()) {
        check(piece->byteCount > 0);
        bytes += piece->byteCount;
        if (piece->key.empty()) continue;
        check(piece->key.size() == 1 || keys::isExtended(piece->key));
        keys.push_back(piece->key);
    }
}

// A decoder for UTF-8, or for ISO 8859-1 (byte 0xNN is U+00NN).
KeyDecoder decoderFor(bool singleByte) {
    KeyDecoder decoder;
    if (singleByte) {
        KeyDecoder::UpperHalf upperHalf{};
        for (std::size_t k = 0; k < upperHalf.size(); ++k) upperHalf[k] = static_cast<char32_t>(0x80 + k);
        decoder.useSingleByteCharacters(upperHalf);
    }
    return decoder;
}

// The input in reads that end at the given places, the wait running out only at the end.
std::vector<Key> keysOf(std::string_view input, const std::vector<std::size_t>& splits, bool singleByte) {
    KeyDecoder decoder = decoderFor(singleByte);
    std::vector<Key> keys;
    std::size_t bytes = 0;
    std::size_t start = 0;
    for (std::size_t end : splits) {
        decoder.feed(input.substr(start, end - start));
        drain(decoder, keys, bytes);
        start = end;
    }
    decoder.feed(input.substr(start));
    drain(decoder, keys, bytes);
    decoder.expire();
    drain(decoder, keys, bytes);
    check(bytes == input.size());
    check(!decoder.nextPiece());
    return keys;
}

void checkInput(std::string_view input, bool singleByte) {
    const std::size_t size = input.size();
    const std::vector<Key> whole = keysOf(input, {}, singleByte);

    // One split at a place the input chooses, and a split after every byte.
    std::size_t place = 0;
    for (std::uint8_t byte : input) place = place * 31 + byte;
    if (size > 0) check(keysOf(input, {place % (size + 1)}, singleByte) == whole);
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < size; ++i) everyByte.push_back(i);
    check(keysOf(input, everyByte, singleByte) == whole);

    // A wait that runs out after every read may only split keys, never add bytes or lose them.
    KeyDecoder decoder = decoderFor(singleByte);
    std::vector<Key> keys;
    std::size_t bytes = 0;
    for (char byte : input) {
        decoder.feed(std::string_view(&byte, 1));
        drain(decoder, keys, bytes);
        if (decoder.waitingForMore()) decoder.expire();
        drain(decoder, keys, bytes);
    }
    decoder.expire();
    drain(decoder, keys, bytes);
    check(bytes == size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkInput(input, false);
    checkInput(input, true);
    return 0;
}
