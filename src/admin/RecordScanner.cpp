#include "admin/RecordScanner.h"

namespace leavemsg::admin {

ScanOutcome scanRecord(std::string_view data, bool dataIsComplete, MessageRecord& record) {
    RecordScanner scanner;
    const RecordScanner::Step step = scanner.feed(data);
    const bool ended = step.unitEnded || ((dataIsComplete || step.dataEnded) && scanner.finish());
    if (!ended) {
        return {dataIsComplete || step.dataEnded ? ScanOutcome::Kind::NoRecord : ScanOutcome::Kind::Unfinished};
    }
    record = scanner.record();
    return {ScanOutcome::Kind::Whole, static_cast<std::size_t>(scanner.unitEnd())};
}

}  // namespace leavemsg::admin
