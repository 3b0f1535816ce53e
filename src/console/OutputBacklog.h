#pragma once
// The bytes on their way to the terminal, for writes that never wait. What the
// terminal does not take at once waits here, up to a bound. A terminal that
// takes nothing for long (its output stopped by the console's Hold key, or by
// tcflow) would make them pile up: past the bound they are all dropped, and the
// screen is drawn again in full once the terminal takes bytes again. Pure: the
// writing is the caller's.

#include <cstddef>
#include <string>
#include <string_view>

namespace leavemsg {

class OutputBacklog {
public:
    // Room for several whole frames of the 80x25 screen.
    static constexpr std::size_t DefaultLimit = 64 * 1024;

    explicit OutputBacklog(std::size_t limit = DefaultLimit) : limit_(limit) {}

    // Queues bytes behind those waiting. When they would pass the bound, everything
    // waiting is dropped with them; so is anything added until redrawStarts(). Bytes
    // that find nothing waiting are always kept, however many, so a full redraw goes out.
    void add(std::string_view bytes);

    // True from a drop until redrawStarts(): what the terminal shows is not known.
    bool dropped() const { return dropped_; }
    // The caller draws in full from here on; its bytes are queued again.
    void redrawStarts() { dropped_ = false; }

    std::string_view pending() const { return std::string_view(bytes_).substr(start_); }
    bool empty() const { return start_ == bytes_.size(); }
    // The terminal took the first `count` bytes of pending().
    void written(std::size_t count);

private:
    std::size_t limit_;
    std::string bytes_;
    std::size_t start_ = 0;  // bytes of bytes_ already written
    bool dropped_ = false;
};

}  // namespace leavemsg
