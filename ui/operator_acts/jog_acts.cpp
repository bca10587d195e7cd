#include "ui/operator_acts/jog_acts.h"

#include "config/typed_number.h"
#include "platform/numbers.h"
#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/num_edit.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui/panel/jog_distances.h"
#include "ui_base/session/operator_session.h"

#include <Qt>

namespace sparvel {

namespace {

// The PC keys that jog: Page Up and Down move Z, the arrows Y and X.
bool jogKey(int key, int& axis, int& dir) {
    struct JogKey {
        int key, axis, dir;
    };
    static constexpr JogKey kKeys[] = {
        {Qt::Key_PageUp, 2, 1}, {Qt::Key_PageDown, 2, -1}, {Qt::Key_Up, 1, 1},
        {Qt::Key_Down, 1, -1},  {Qt::Key_Right, 0, 1},     {Qt::Key_Left, 0, -1},
    };
    for (const JogKey& k : kKeys) {
        if (k.key == key) {
            axis = k.axis;
            dir = k.dir;
            return true;
        }
    }
    return false;
}

AxisValues axisValues(const TNCPosition& p) {
    return {p.x, p.y, p.z, p.a, p.b, p.c};
}

} // namespace

JogActs::JogActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
                 JogWindow& window)
    : rt_(runtime), st_(session), dialogs_(dialogs), window_(window) {}

void JogActs::press(int axis, int dir) {
    if (st_.Jogging)
        return;
    st_.JogAxis = axis;
    st_.JogDir = dir;
    JogAxisDown(axis, dir);
}

void JogActs::JogAxisDown(int axis, int dir) {
    // A jog pressed while a program moves the machine would mix its moves
    // into the run's; a board without its configuration is never moved.
    if (axis < 0 || axis > 5 || !st_.MachineEnabled || st_.Running || st_.RunningSD ||
        !rt_.state().BoardConfigured)
        return;
    // A board held in its stop moves no axis: the jog is not sent, and the
    // operator is told why, as a homing in that state is. Releasing the stop
    // stays the operator's act, as after any stop.
    if (rt_.controller().InStop()) {
        tellRefused(qtr("Jog refused: the board is stopped. Press Stop to release it, then jog again."));
        window_.releasePad();
        return;
    }
    const auto config = rt_.config().snapshot();
    const double resolution = config->Axis[static_cast<size_t>(axis)].resolution;
    st_.OverrideChanged = false;
    window_.setFeedOverrideEnabled(false);
    const int32_t speed = roundSingle(st_.jogSpeedMmPerMin(*config) / 60.0 * resolution);
    if (st_.jogMode == JogMode::Velocity) {
        rt_.maintenance().StartJog(axisValues(st_.ControllerPosition.get()));
        // Held even when the board's answer did not come: the release still
        // sends the stop, should the board have taken the jog after all.
        st_.Jogging = true;
        const int32_t steps = GetJogDistance(axis, dir, rt_.state().CInfo().Position, *config);
        if (!rt_.controller().JOGAxis(static_cast<uint8_t>(axis), speed, steps))
            tellRefused(qtr("The board did not take the jog."));
    } else {
        // The text as typed, by the rule of every number field: a distance
        // read any other way (a comma dropped, a sign lost) would send the
        // axis somewhere the operator never wrote.
        const std::string typedText = st_.jogDistanceText;
        const NumberField field = jogDistanceField(config->MaxJogDist);
        const TypedValue typed = takeTyped(typedText, field);
        if (!typed.taken()) {
            window_.refuseDistance(typedRefusalText(qtr("Distance"), QString::fromStdString(typedText),
                                                  typed, field));
        } else {
            window_.rememberDistance();
            st_.Jogging = true;
            const double d = typed.value;
            const MVCInfo info = rt_.state().CInfo();
            if (!CheckJogDist(axis, dir, d, info.Position, info.MStatus, *config)) {
                dialogs_.warning(qtr("Jog"), qtr("Distance is out of limit"));
            } else {
                // The travel counts only what the board took.
                if (rt_.controller().JOGAxis(static_cast<uint8_t>(axis), speed,
                                             roundSingle(dir * d * resolution)))
                    rt_.maintenance().JogDistance(d, axis);
                else
                    tellRefused(qtr("The board did not take the jog."));
            }
        }
        window_.releasePad();
        st_.Jogging = false;
    }
    window_.showJogging(st_.Jogging);
    window_.setFeedOverrideEnabled(!config->UseADFOverride);
}

void JogActs::JogAxisUp(int axis, int /*dir*/) {
    if (st_.jogMode != JogMode::Velocity) {
        window_.showVelocityMode();
        return;
    }
    if (st_.Jogging) {
        if (!rt_.controller().JOGAxis(static_cast<uint8_t>(axis), 0, 0))
            tellRefused(qtr("The board did not take the end of the jog: if the axis still moves, press Stop."));
        rt_.maintenance().Endjog(axisValues(st_.ControllerPosition.get()));
    }
    st_.Jogging = false;
    window_.releasePad();
    window_.showJogging(false);
}

// A board fault is told without waiting for an OK: Stop and the jog keys
// stay within reach meanwhile.
void JogActs::tellRefused(const QString& text) {
    dialogs_.notice(DialogService::Icon::Warning, qtr("Jog"), text);
}

bool JogActs::keyboardMayJog() const {
    return st_.controlPage == ControlPage::Jog && !st_.Running && st_.MachineEnabled &&
           rt_.config().snapshot()->cbENAPCKeyJog;
}

bool JogActs::takesKey(int qtKey) const {
    int axis = 0;
    int dir = 0;
    return jogKey(qtKey, axis, dir) && keyboardMayJog();
}

bool JogActs::key(int qtKey, bool pressed, bool autoRepeat) {
    int axis = 0;
    int dir = 0;
    if (!jogKey(qtKey, axis, dir) || !keyboardMayJog())
        return false;
    if (pressed) {
        if (!autoRepeat)
            press(axis, dir);
    } else if (!autoRepeat) {
        JogAxisUp(st_.JogAxis, st_.JogDir);
    }
    return true;
}

void JogActs::stopHeldJog() {
    if (st_.Jogging && st_.jogMode == JogMode::Velocity)
        JogAxisUp(st_.JogAxis, st_.JogDir);
}

double JogActs::speedMmPerMin() const {
    return st_.jogSpeedMmPerMin(*rt_.config().snapshot());
}

void JogActs::keepOperatorDistances(const std::array<double, 5>& distances) {
    try {
        rt_.config().WriteOperatorJogDistances(distances);
    } catch (const IniWriteError&) {
        // The store holds them; the settings written at the close take them,
        // and report a folder that cannot be written.
    }
}

} // namespace sparvel
