#pragma once

#include <array>
#include <string>

namespace leavemsg {

inline constexpr int MessageLineCount = 7;

// One stored message: ten texts, in the order they stand in MESSAGE.TXT.
struct MessageRecord {
    std::string sender;    // 0 or 16 characters
    std::string dateText;  // mm/dd/yy
    std::string timeText;  // hhmm
    std::array<std::string, MessageLineCount> lines;  // each 0 or 67 characters

    friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

}  // namespace leavemsg
