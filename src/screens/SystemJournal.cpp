#include "screens/SystemJournal.h"

#include <syslog.h>

namespace leavemsg {

SystemJournal::SystemJournal() { ::openlog("leavemsg", LOG_PID, LOG_AUTHPRIV); }

SystemJournal::~SystemJournal() { ::closelog(); }

void SystemJournal::wrongPassword(int failuresInARow) {
    ::syslog(LOG_AUTHPRIV | LOG_WARNING, "wrong password at the desk (%d in a row)", failuresInARow);
}

void SystemJournal::messageFileRepaired(const std::string& what) {
    ::syslog(LOG_USER | LOG_WARNING, "%s", what.c_str());
}

void SystemJournal::recordNotKept(const std::string& reason) {
    ::syslog(LOG_AUTHPRIV | LOG_ERR, "the record of wrong passwords was not kept: %s", reason.c_str());
}

void SystemJournal::statusNotTaken(std::string_view why) {
    // Nothing secret: the desk's own facility rather than authpriv.
    ::syslog(LOG_DAEMON | LOG_WARNING, "owner's status not taken: %.*s", static_cast<int>(why.size()), why.data());
}

}  // namespace leavemsg
