#pragma once
// The interpreter takes up the machine as it stands before it interprets a
// line of its own: the position and the outputs the board last reported.

#include "toolpath/command_record.h"

namespace sparvel {

class OperatorRuntime;

// `machine` (millimetres, from the board's latest record) less `origin` and
// the tool length offset, in the interpreter's units; the spindle and the
// coolant as the board's outputs show them.
void synchronizeInterpreter(OperatorRuntime& runtime, const TNCPosition& machine,
                            const TNCPosition& origin);

} // namespace sparvel
