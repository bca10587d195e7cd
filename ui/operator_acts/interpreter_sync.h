#pragma once
// The interpreter takes up the machine as it stands before it interprets a
// line of its own: the position and the outputs the board last reported.

#include "toolpath/command_record.h"

namespace sparvel {

class OperatorRuntime;
class OperatorSession;

// The machine position of the board's latest record (millimetres), which the
// session keeps as ControllerPosition.
TNCPosition takeMachinePosition(OperatorRuntime& runtime, OperatorSession& session);

// `machine` (millimetres, from the board's latest record) less `origin` and
// the tool length offset, in the interpreter's units; the spindle and the
// coolant as the board's outputs show them.
void synchronizeInterpreter(OperatorRuntime& runtime, const TNCPosition& machine,
                            const TNCPosition& origin);

// The same from the board's latest record, under the session's work origin:
// what a line of the interpreter's own (a run, an MDI line, a compile)
// starts from.
void synchronizeInterpreter(OperatorRuntime& runtime, OperatorSession& session);

} // namespace sparvel
