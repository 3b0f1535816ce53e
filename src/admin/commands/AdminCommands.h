#pragma once

#include "admin/shared/CommandSupport.h"

namespace leavemsg::admin {

// Each command works on the files of the current folder and returns the exit
// status: 0 done, 1 refused or failed, 2 a wrong command line.
int splashCommand(const Arguments& arguments);
int previewCommand(const Arguments& arguments);
int listCommand(const Arguments& arguments);
int watchCommand(const Arguments& arguments);
int deleteCommand(const Arguments& arguments);
int clearCommand(const Arguments& arguments);
int passwdCommand(const Arguments& arguments);
int failuresCommand(const Arguments& arguments);
int statusCommand(const Arguments& arguments);

}  // namespace leavemsg::admin
