#pragma once
// The text form of a command record as ngc-trace prints it: the command name,
// then every field in the order the record declares it, as name=value. Integers
// plain, reals with four decimals, flags 0 or 1, enumerations by their names,
// the origin's axes as Origin.x .. Origin.c.

#include <string>

#include "toolpath/command_record.h"

namespace sparvel::ngctrace {

std::string formatCommandRecord(const TSparvelCommand& record);

} // namespace sparvel::ngctrace
