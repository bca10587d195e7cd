#pragma once
// Obtaining a line and normalising it: blanks out, lower case outside comments,
// user-variable names replaced by their parameter numbers.

#include <cstdint>
#include <string_view>

#include "interpreter/read_context.h"

namespace sparvel::interp {

// Takes `command`, or the next program line when it is empty, normalised into
// `blocktext` and `line_length` of the setup. 0, RS274NGC_EXECUTE_FINISH for a
// line beginning with "/", RS274NGC_ENDFILE for the closing "%", or an error.
int32_t read_text(ReadContext& ctx, std::string_view command, bool fromProgram);

// A program's first line without the UTF-8 byte-order mark that editors on
// other systems put before it.
std::string_view withoutByteOrderMark(std::string_view firstLine);

// Normalises `raw` into `line`; 0 or an error code.
int32_t close_and_downcase(ReadContext& ctx, std::string_view raw, ShortString& line);

// True when `rest` starts with the (lower-case, non-empty) `varname` and the name
// is the whole rest or is followed by a delimiter. `rest` is compared in lower case.
bool match_var_name(std::string_view rest, std::string_view varname);

// Index of the first user variable whose name starts `rest`, or -1.
int read_parameter_name(const UserVariableTable& vars, std::string_view rest);

} // namespace sparvel::interp
