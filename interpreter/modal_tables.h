#pragma once
// The tables that drive reading and checking: modal groups of G and M codes and
// the parameters the parameter file must hold.

#include <array>
#include <cstdint>

namespace sparvel::interp {

// Group of each G code (indexed by ten times the G number), -1 for none.
extern const std::array<int32_t, 1000> _gees;
// Group of each M code 0 to 209, -1 for none.
extern const std::array<int32_t, 210> _ems;
// Required parameters, ascending, closed by the end mark 5400.
extern const std::array<int32_t, 74> _required_parameters;

} // namespace sparvel::interp
