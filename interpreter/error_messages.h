#pragma once
// Message tables of the interpreter's result codes, in the three languages the
// operator can choose.

#include <array>
#include <cstdint>
#include <string_view>

#include "interpreter/error_codes.h"

namespace sparvel::interp {

using Trs274_err_array = std::array<const char*, RS274NGC_ERROR_TEXTS>;

extern const Trs274_err_array _rs274ngc_errors;   // English
extern const Trs274_err_array _rs274ngc_errorsIT; // Italian
extern const Trs274_err_array _rs274ngc_errorsDE; // German

// Language index of the settings: 0 Italian, 1 English, 2 German; any other
// value selects English.
inline const Trs274_err_array& errorTableForLanguage(int language) {
    switch (language) {
    case 0:
        return _rs274ngc_errorsIT;
    case 2:
        return _rs274ngc_errorsDE;
    default:
        return _rs274ngc_errors;
    }
}

// Text of a result code, or an empty view for a code outside the table.
inline std::string_view errorText(int32_t code, int language) {
    if (code < 0 || code >= RS274NGC_ERROR_TEXTS)
        return {};
    return errorTableForLanguage(language)[static_cast<size_t>(code)];
}

} // namespace sparvel::interp
