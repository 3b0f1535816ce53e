#include "files/FieldSyntax.h"

#include "files/SecretText.h"

namespace leavemsg::FieldSyntax {

namespace {

constexpr int Quote = '"';
constexpr int Comma = ',';
constexpr int CarriageReturn = '\r';
constexpr int LineFeed = '\n';
constexpr int Blank = ' ';
constexpr int Nul = 0;

template <typename Texts>
std::string lineOf(const Texts& texts) {
    std::string line;
    bool first = true;
    for (const auto& text : texts) {
        if (!first) line += ',';
        first = false;
        line += '"';
        line += text;
        line += '"';
    }
    line += "\r\n";
    return line;
}

void skipBlanks(InputFile& file) {
    while (file.peek() == Blank) file.get();
}

// Takes a CR and the LF that follows it at once, if there is one.
void takeLineEnd(InputFile& file) {
    file.get();
    if (file.peek() == LineFeed) file.get();
}

FieldReading readQuoted(InputFile& file) {
    file.get();  // the opening quote
    FieldReading field;
    int byte = file.get();
    for (; byte != InputFile::End && byte != Quote; byte = file.get()) {
        if (byte != Nul) field.text += static_cast<char>(byte);
    }
    field.closed = byte == Quote;
    // After the closing quote: blanks, then one separator. Anything else
    // starts the next field and stays where it is.
    skipBlanks(file);
    const int next = file.peek();
    if (next == Comma) {
        file.get();
    } else if (next == CarriageReturn) {
        takeLineEnd(file);
    }
    return field;
}

FieldReading readUnquoted(InputFile& file) {
    std::string text;
    bool closed = false;
    for (;;) {
        const int byte = file.peek();
        if (byte == InputFile::End) break;
        if (byte == Comma) {
            file.get();
            closed = true;
            break;
        }
        if (byte == CarriageReturn) {
            takeLineEnd(file);
            closed = true;
            break;
        }
        file.get();
        if (byte == LineFeed) {
            // A lone LF is no line end here; a CR right after it is dropped with it.
            if (file.peek() == CarriageReturn) file.get();
        } else if (byte != Nul) {
            text += static_cast<char>(byte);
        }
    }
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {{}, closed};
    const auto last = text.find_last_not_of(' ');
    return {text.substr(first, last - first + 1), closed};
}

}  // namespace

std::string fieldLine(std::span<const std::string> texts) { return lineOf(texts); }

std::string fieldLine(std::initializer_list<std::string_view> texts) { return lineOf(texts); }

std::optional<FieldReading> readFieldAndEnd(InputFile& file) {
    skipBlanks(file);
    const int next = file.peek();
    if (next == InputFile::End) return std::nullopt;
    if (next == Quote) return readQuoted(file);
    return readUnquoted(file);
}

std::optional<std::string> readField(InputFile& file) {
    std::optional<FieldReading> field = readFieldAndEnd(file);
    if (!field) return std::nullopt;
    std::optional<std::string> text = std::move(field->text);
    wipeBuffer(field->text);  // a short text leaves a copy in the moved-from string (PW.TXT)
    return text;
}

}  // namespace leavemsg::FieldSyntax
