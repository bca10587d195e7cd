#pragma once
// Reporting and passing on errors. Each routine names itself; the names through
// which an error travelled land on the setup's stack, innermost first, for
// diagnosis.

#include <cstdint>
#include <string_view>

#include "interpreter/setup.h"

namespace sparvel::interp {

// Starts a new error: the stack holds only `name`; returns error_code.
int32_t ERM(TSetup_struct& settings, int32_t error_code, std::string_view name);

// When `bad`: as ERM, res := error_code, true. Otherwise false and nothing changes.
inline bool CHK(TSetup_struct& settings, bool bad, int32_t error_code, int32_t& res,
                std::string_view name) {
    if (!bad)
        return false;
    res = ERM(settings, error_code, name);
    return true;
}

// res := try_this; any non-zero result (the ordinary 1 to 3 included) records
// `name` and answers true.
bool chpSlow(TSetup_struct& settings, std::string_view name);
inline bool CHP(TSetup_struct& settings, int32_t try_this, int32_t& res, std::string_view name) {
    res = try_this;
    if (try_this == 0)
        return false;
    return chpSlow(settings, name);
}

// Passes on an error obtained otherwise; returns error_code.
int32_t ERP(TSetup_struct& settings, int32_t error_code, std::string_view name);

} // namespace sparvel::interp
