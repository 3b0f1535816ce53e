#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/MessageRecord.h"

namespace leavemsg::admin {

// The forms in which the owner's tool shows a message: for a person, on one
// line, and as a JSON object. Each appends to a text so that many messages
// can be written out in large blocks.
//
// A stored text is shown without its trailing blanks. The desk stores codes
// 32-126 only, but a file edited by hand may hold any byte: each is shown as
// its code page 437 glyph in UTF-8, as on the desk's screen, which also keeps
// control bytes from reaching a terminal and leaves JSON only the quote and
// the backslash to escape (so no JSON library is needed per message).
class MessageText {
public:
    MessageText();

    // "3. From Front desk on 04/12/93 at 09:15" and a line of three blanks and
    // the text for each message line that holds text.
    void appendForAPerson(std::string& out, std::uint64_t number, const MessageRecord& record) const;
    // The same on one line: the message lines that hold text after ": ",
    // separated by " / ".
    void appendOneLine(std::string& out, std::uint64_t number, const MessageRecord& record) const;
    // {"number":3,"sender":"...","date":"mm/dd/yy","time":"hhmm","lines":[seven texts]},
    // with "id":"..." after the number when an id is given (RecordIdCounter).
    void appendJson(std::string& out, std::uint64_t number, const MessageRecord& record,
                    std::string_view id = {}) const;

    // A stored text as UTF-8, without its trailing blanks.
    void appendReadable(std::string& out, std::string_view stored) const;

private:
    void appendHeading(std::string& out, std::uint64_t number, const MessageRecord& record) const;
    void appendJsonString(std::string& out, std::string_view stored) const;
};

}  // namespace leavemsg::admin
