/*
 * Fills the setup's name stack for error reports: ERM restarts it with one name, while chpSlow and
 * ERP append names as an error travels outward. stack_index always points at the next free slot.
 */
#include "interpreter/error_stack.h"

namespace sparvel::interp {
namespace {

void appendName(TSetup_struct& s, std::string_view name) {
    if (s.stack_index < 0)
        s.stack_index = 0;
    // Once all ERROR_STACK_NAMES slots are used, further names are dropped instead of written.
    if (s.stack_index < ERROR_STACK_NAMES) {
        s.stack[static_cast<size_t>(s.stack_index)] = makeShortString(name);
        ++s.stack_index;
    }
}

} // namespace

int32_t ERM(TSetup_struct& s, int32_t error_code, std::string_view name) {
    s.stack[0] = makeShortString(name);
    s.stack[1] = ShortString{};
    s.stack_index = 1;
    return error_code;
}

bool chpSlow(TSetup_struct& s, std::string_view name) {
    appendName(s, name);
    return true;
}

int32_t ERP(TSetup_struct& s, int32_t error_code, std::string_view name) {
    appendName(s, name);
    s.stack[static_cast<size_t>(s.stack_index)] = ShortString{};
    return error_code;
}

} // namespace sparvel::interp
