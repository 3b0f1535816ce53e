#include "console/OutputBacklog.h"

#include <algorithm>

namespace leavemsg {

void OutputBacklog::add(std::string_view bytes) {
    if (dropped_) return;
    // A frame larger than the bound still goes out whole when nothing waits before it.
    if (!empty() && pending().size() + bytes.size() > limit_) {
        bytes_.clear();
        start_ = 0;
        dropped_ = true;
        return;
    }
    if (empty()) {
        bytes_.clear();
        start_ = 0;
    }
    bytes_.append(bytes);
}

void OutputBacklog::written(std::size_t count) {
    start_ = std::min(start_ + count, bytes_.size());
    if (empty()) {
        bytes_.clear();
        start_ = 0;
    }
}

}  // namespace leavemsg
