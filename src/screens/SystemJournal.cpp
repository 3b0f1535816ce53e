#include "screens/SystemJournal.h"

#include <syslog.h>

namespace leavemsg {

SystemJournal::SystemJournal() { ::openlog("leavemsg", LOG_PID, LOG_AUTHPRIV); }

SystemJournal::~SystemJournal() { ::closelog(); }

void SystemJournal::wrongPassword(int failuresInARow) {
    ::syslog(LOG_AUTHPRIV | LOG_WARNING, "wrong password at the desk (%d in a row)", failuresInARow);
}

void SystemJournal::recordNotKept(const std::string& reason) {
    ::syslog(LOG_AUTHPRIV | LOG_ERR, "the record of wrong passwords was not kept: %s", reason.c_str());
}

}  // namespace leavemsg
