#pragma once
// The stream of records now lives with the message file (files/RecordStream.h);
// this name stays for the owner's tool's code that still uses it.
#include "files/RecordStream.h"

namespace leavemsg::admin {

using leavemsg::RecordStream;

}  // namespace leavemsg::admin
