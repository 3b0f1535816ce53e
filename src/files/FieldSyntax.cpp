#include "files/FieldSyntax.h"

#include "files/RecordScanner.h"
#include "files/SecretText.h"

namespace leavemsg::FieldSyntax {

namespace {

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

}  // namespace

std::string fieldLine(std::span<const std::string> texts) { return lineOf(texts); }

std::string fieldLine(std::initializer_list<std::string_view> texts) { return lineOf(texts); }

std::optional<FieldReading> readFieldAndEnd(InputFile& file) {
    RecordScanner scanner(1);
    if (!readUnit(file, scanner)) return std::nullopt;
    std::optional<FieldReading> field = FieldReading{scanner.field(0), scanner.closing().empty()};
    scanner.wipe();
    return field;
}

std::optional<std::string> readField(InputFile& file) {
    std::optional<FieldReading> field = readFieldAndEnd(file);
    if (!field) return std::nullopt;
    std::optional<std::string> text = std::move(field->text);
    wipeBuffer(field->text);  // a short text leaves a copy in the moved-from string (PW.TXT)
    return text;
}

}  // namespace leavemsg::FieldSyntax
