#pragma once

#include <string.h>  // explicit_bzero

#include <string>

namespace leavemsg {

// A typed password. It lives in one buffer that Console::readLine reserves
// once and never reallocates; the buffer, spare capacity included, is wiped
// when the password goes out of scope, so no copy is left in memory after the
// check or store that needed it.
class SecretText {
public:
    SecretText() = default;
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string& buffer() { return text_; }
    const std::string& text() const { return text_; }

    void wipe() {
        // Growing to the capacity zeroes the spare bytes, where characters
        // taken back with Backspace may still stand, without reallocating.
        text_.resize(text_.capacity());
        explicit_bzero(text_.data(), text_.size());
        text_.clear();
    }

private:
    std::string text_;
};

}  // namespace leavemsg
