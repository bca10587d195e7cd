/*
 * Turns the operator's zero, zero-all and set-position requests, and the board's zero input, into
 * G10 L2 lines built from OriginInputs. Each line runs in the interpreter, and the lines that ran
 * are logged. The origin the interpreter then holds is read back into the session's CurrentOffset
 * and onto the window. Every one of these actions goes through interpret(), which refuses while
 * the window reports a compile in progress. updateFromBoard only shows a record's origin, touching
 * neither the interpreter nor the session.
 */
#include "ui/operator_acts/origin_acts.h"

#include "config/offsets.h"
#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/operator_acts/interpreter_sync.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/operator_acts/readout_format.h"
#include "ui_base/session/operator_session.h"

namespace sparvel {

OriginActs::OriginActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
                       OriginWindow& window)
    : rt_(runtime), st_(session), dialogs_(dialogs), window_(window) {}

// Active_G[5] holding 200 is read as G20, so the line's linear values are worked out in inches;
// the G92 offset comes from the interpreter's own parameters.
OriginInputs OriginActs::inputs(const TNCPosition& p) {
    OriginInputs in;
    in.machineMm = {p.x, p.y, p.z, p.a, p.b, p.c};
    in.toolOffsetMm = rt_.state().ToolOffsetValue;
    in.g92 = readWorkOffsets(rt_.parameters()).G92Offset;
    in.inches = rt_.frontEnd().Active_G[5] == 200;
    in.originIndex = rt_.frontEnd().GetOriginIndex();
    return in;
}

bool OriginActs::interpret(const std::string& line, const TNCPosition& machine) {
    // The interpreter belongs to the compile's thread meanwhile: a zero
    // pressed on the board or the panel then does nothing.
    if (window_.compiling())
        return false;
    // The interpreter is brought to the machine position and the session's offset before the line
    // runs.
    synchronizeInterpreter(rt_, machine, st_.CurrentOffset.get());
    const bool ran = rt_.frontEnd().InterpretLine(line, true);
    window_.updateMdi();
    // update() runs whether or not the line ran, so the session and the status bar always follow
    // the interpreter's origin.
    update();
    window_.updatePosition();
    return ran;
}

void OriginActs::zeroButton(int axis) {
    // A zero writes a work origin: it has no meaning for machine coordinates.
    if (st_.MachineCoordinates) {
        dialogs_.information(QString(), qtr("Use Home to zero machine coordinates"));
        return;
    }
    window_.showAxisMenu(axis);
}

void OriginActs::zero(int axis) {
    window_.mustCompileAgain();
    const TNCPosition machine = takeMachinePosition(rt_, st_);
    const std::string line = zeroAxisLine(inputs(machine), axis);
    // Only a line the interpreter ran is logged as a zero.
    if (interpret(line, machine))
        rt_.log().LogZeroAxis(line);
    window_.updateActions();
}

void OriginActs::zeroAll() {
    // A "No" returns before anything is marked to compile again.
    if (!dialogs_.askYesNo(DialogService::Icon::Question, qtr("Referencing all axis"),
                           qtr("Are you sure you want to zero all axis?")))
        return;
    window_.mustCompileAgain();
    const TNCPosition machine = takeMachinePosition(rt_, st_);
    const std::string line = zeroAllLine(inputs(machine));
    if (interpret(line, machine))
        rt_.log().LogZeroAxis(line);
    window_.updateActions();
}

void OriginActs::externalZero(int axis) {
    // An axis outside 0..5, a disabled machine or an unhomed axis ignores the input; unlike
    // zero(), nothing is marked to compile again, but a loaded program is compiled at once.
    if (axis < 0 || axis > 5 || !st_.MachineEnabled ||
        !st_.HomeStatus.get().axes[static_cast<size_t>(axis)])
        return;
    const TNCPosition machine = takeMachinePosition(rt_, st_);
    const std::string line = zeroAxisLine(inputs(machine), axis);
    if (!interpret(line, machine))
        return;
    rt_.log().LogZeroAxis(line);
    if (!st_.programEmpty)
        window_.compile();
}

void OriginActs::setPosition(int axis) {
    // Even a cancelled dialog leaves the program to be compiled again.
    window_.mustCompileAgain();
    const std::optional<std::array<double, 6>> values = window_.askPosition(axis);
    if (!values)
        return;
    const TNCPosition machine = takeMachinePosition(rt_, st_);
    const std::string line = setPositionLine(inputs(machine), *values);
    // The dialog waited for the operator: the compile may have begun meanwhile.
    if (window_.compiling()) {
        window_.updateActions();
        return;
    }
    // Logged as a command before it runs, and as a set position only when it ran.
    rt_.log().LogCmd(line);
    if (interpret(line, machine))
        rt_.log().LogSetPosition(line);
    window_.updateActions();
}

void OriginActs::update() {
    window_.refreshOffsets();
    TAxisOrigin origin{};
    rt_.frontEnd().GetOrigin(origin);
    // CurrentOffset is what the read-outs take off the machine position to show program
    // coordinates.
    const TNCPosition offset{origin[0], origin[1], origin[2], origin[3], origin[4], origin[5]};
    st_.CurrentOffset.set(offset);
    window_.showOrigin(workOriginText(rt_.frontEnd().GetOriginIndex(), origin),
                     workOriginShownRed(origin), offset);
}

void OriginActs::updateFromBoard(const TNCPosition& offset, int32_t coSys) {
    const std::array<double, 6> origin = {offset.x, offset.y, offset.z,
                                          offset.a, offset.b, offset.c};
    // System 0 is shown as 1, the colour is left unchanged (nullopt), and CurrentOffset is not
    // set.
    window_.showOrigin(workOriginText(coSys == 0 ? 1 : coSys, origin, true), std::nullopt, offset);
}

} // namespace sparvel
