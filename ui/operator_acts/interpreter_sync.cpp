#include "ui/operator_acts/interpreter_sync.h"

#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/origin_lines.h"
#include "ui/operator_acts/position_readout.h"
#include "ui_base/session/operator_session.h"

namespace sparvel {

TNCPosition takeMachinePosition(OperatorRuntime& runtime, OperatorSession& session) {
    // Read from the record at the moment of asking, not from the read-outs:
    // the polls reach the window some time after the board answered them,
    // and a line started right after a move ends must not begin from a
    // position taken while the machine still moved.
    const TNCPosition position =
        machinePosition(runtime.state().CInfo(), *runtime.config().snapshot());
    session.ControllerPosition.set(position);
    return position;
}

void synchronizeInterpreter(OperatorRuntime& runtime, OperatorSession& session) {
    synchronizeInterpreter(runtime, takeMachinePosition(runtime, session),
                           session.CurrentOffset.get());
}

void synchronizeInterpreter(OperatorRuntime& runtime, const TNCPosition& machine,
                            const TNCPosition& origin) {
    InterpreterFrontEnd& fe = runtime.frontEnd();
    const InterpreterPosition p =
        interpreterPosition({machine.x, machine.y, machine.z, machine.a, machine.b, machine.c},
                            {origin.x, origin.y, origin.z, origin.a, origin.b, origin.c},
                            runtime.state().ToolOffsetValue, fe.Active_G[5] == 200);
    const auto& at = p.axes;
    fe.SynchPosition(at[0], at[1], at[2], at[3], at[4], at[5]);
    const TControllerCom& board = runtime.controller();
    fe.SynchSettings(fe.MachineSettings[1], fe.MachineSettings[2], board.SpindleStatus(),
                     board.Mist(), board.Flood(), p.units);
}

} // namespace sparvel
