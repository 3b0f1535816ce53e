#pragma once

#include <string.h>  // explicit_bzero

#include <string>
#include <string_view>

namespace leavemsg {

// Zeroes every byte that a string or vector holds, its spare capacity
// included (where characters taken back with Backspace, or a longer text
// held before, may still stand), and leaves it empty. Growing to the capacity
// does not reallocate, and explicit_bzero is not optimised away.
template <typename Buffer>
void wipeBuffer(Buffer& buffer) {
    buffer.resize(buffer.capacity());
    explicit_bzero(buffer.data(), buffer.size() * sizeof *buffer.data());
    buffer.clear();
}

// A password, or its hash, wiped when it goes out of scope, so no copy is left
// in memory after the check or store that needed it. Console::readLine fills
// buffer() in place, reserving once so it never reallocates.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string_view text) : text_(text) {}
    ~SecretText() { wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    // The other is left empty and wiped: a short text stands inside the
    // string object itself, and a move would leave a copy of it there.
    SecretText(SecretText&& other) noexcept { take(other.text_); }
    SecretText& operator=(SecretText&& other) noexcept {
        if (this != &other) {
            wipe();
            take(other.text_);
        }
        return *this;
    }

    std::string& buffer() { return text_; }
    const std::string& text() const { return text_; }

    // Takes the text of `source` and wipes `source`.
    void take(std::string& source) {
        text_.swap(source);
        wipeBuffer(source);
    }

    void wipe() { wipeBuffer(text_); }

private:
    std::string text_;
};

}  // namespace leavemsg
