#include "screens/SystemJournal.h"

#include <syslog.h>

namespace leavemsg {

SystemJournal::SystemJournal() { ::openlog("leavemsg", LOG_PID, LOG_AUTHPRIV); }

SystemJournal::~SystemJournal() { ::closelog(); }

void SystemJournal::wrongPassword(int failuresInARow) {
    ::syslog(LOG_AUTHPRIV | LOG_WARNING, "wrong password at the desk (%d in a row)", failuresInARow);
}

}  // namespace leavemsg
