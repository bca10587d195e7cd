#pragma once
// The named user variables as the interpreter sees them: variable i is the
// numbered parameter 1000 + i. The configuration fills this table; without it
// every name is empty and no "#name" matches.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sparvel::interp {

inline constexpr int USER_VARIABLE_COUNT = 200;

struct InterpreterUserVariable {
    std::string name;
    double current = 0;
    double minv = 0; // minv = maxv = 0: no limits
    double maxv = 0;
};

class UserVariableTable {
public:
    // Stores the entry and keeps a lower-case copy of the name for matching.
    void set(int index, InterpreterUserVariable variable);
    const InterpreterUserVariable& at(int index) const { return vars_[static_cast<size_t>(index)]; }
    std::string_view lowerName(int index) const { return lower_[static_cast<size_t>(index)]; }
    void setCurrent(int index, double value) { vars_[static_cast<size_t>(index)].current = value; }

private:
    std::array<InterpreterUserVariable, USER_VARIABLE_COUNT> vars_{};
    std::array<std::string, USER_VARIABLE_COUNT> lower_{};
};

} // namespace sparvel::interp
