#pragma once
// Keys as the tests script them. This is the one home of these names: test
// files use them instead of keeping their own copies.

#include <string_view>
#include <vector>

#include "console/Key.h"
#include "console/KeyDecoder.h"

namespace leavemsg::testing {

inline const Key Enter = keys::character(keys::Enter);
inline const Key Backspace = keys::character(keys::Backspace);
inline const Key Escape = keys::character(keys::Escape);
inline const Key Tab = keys::character(keys::Tab);
inline const Key F1 = keys::extended(keys::ScanF1);
inline const Key Up = keys::extended(keys::ScanUp);
inline const Key Down = keys::extended(keys::ScanDown);
inline const Key Left = keys::extended(keys::ScanLeft);
inline const Key Right = keys::extended(keys::ScanRight);
inline const Key Home = keys::extended(keys::ScanHome);
inline const Key End = keys::extended(keys::ScanEnd);
inline const Key Delete = keys::extended(keys::ScanDelete);

// The one key the terminal's bytes make, as the real terminal decodes them.
inline Key decodedKey(std::string_view bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    decoder.expire();
    const auto key = decoder.next();
    return key && !decoder.next() ? *key : Key{};
}

// Characters code page 437 lacks, as a UTF-8 terminal sends them: the euro sign, a kana, an emoji.
inline const Key Euro = decodedKey("\xe2\x82\xac");
inline const Key Kana = decodedKey("\xe3\x81\x82");
inline const Key Emoji = decodedKey("\xf0\x9f\x98\x80");

// Every character of the text as one key.
inline std::vector<Key> typed(std::string_view text) {
    std::vector<Key> typedKeys;
    for (char c : text) typedKeys.push_back(keys::character(c));
    return typedKeys;
}

// Two key scripts one after the other.
inline std::vector<Key> operator+(std::vector<Key> first, const std::vector<Key>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace leavemsg::testing
