#pragma once

#include <array>
#include <string>

namespace leavemsg {

inline constexpr int MessageLineCount = 7;

// One stored message: ten texts, in the order they stand in MESSAGE.TXT.
// The desk stores a sender and each line either empty or padded to its length.
struct MessageRecord {
    static constexpr int SenderLength = 16;
    static constexpr int LineLength = 67;

    std::string sender;    // 0 or SenderLength characters
    std::string dateText;  // mm/dd/yy
    std::string timeText;  // hhmm
    std::array<std::string, MessageLineCount> lines;  // each 0 or LineLength characters

    friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

}  // namespace leavemsg
