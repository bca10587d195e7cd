/*
 * Builds the factory axes and looks tools and line colours up in a snapshot. It also turns stored
 * configuration fields into the window's choices and back: input option bit masks, output choices
 * offset by one, filter steps of 4 ms and rotation signs. deriveAfterLoad runs the load direction
 * in one pass. The configuration store runs GetOutputBits and SetFilterValues before it writes a
 * profile.
 */
#include "config_snapshot.h"

#include "setting_fields.h"

#include "platform/numbers.h"

namespace sparvel {

// Only the first kAxisCount entries get values; the extra last entry keeps the TAxis defaults.
std::array<TAxis, kAxisCount + 1> factoryAxes() {
    std::array<TAxis, kAxisCount + 1> axes{};
    for (int i = 0; i < kAxisCount; ++i) {
        TAxis& a = axes[i];
        a.Name = std::string(axisNames[i]);
        a.resolution = 400;
        a.MaxVelocity = 3000;
        a.Acceleration = 333;
        a.MinLim = 0;
        a.MaxLim = 500;
        a.HomeVelocity1 = 20;
    }
    return axes;
}

TToolEntry ConfigSnapshot::GetToolByID(int32_t index) const {
    if (index <= 0)
        return {};
    // Matches Slot rather than the array index, and the first match wins, so a duplicated slot
    // returns its lowest entry; entries 0 and 256 are never searched.
    for (int e = 1; e <= kLastSearchedTool; ++e)
        if (ToolLibrary[e].Slot == index)
            return ToolLibrary[e];
    return {};
}

TColor ConfigSnapshot::GetLineColor(int32_t tool) const {
    // By RGBToInt, 255 is red 255 with no green or blue.
    if (tool < 1 || tool > 8)
        return 255;
    return this->*toolColours()[tool - 1];
}

void GetInOptions(ConfigSnapshot& s) {
    // Contact type 1 is NC and sets its bit; for example, PauseIT 1 and EStopIT 1 give ctrl 4 + 16
    // = 20.
    auto nc = [](int contactType) { return contactType == 1; };
    int ctrl = 0;
    if (nc(s.PauseIT))
        ctrl += 4;
    if (nc(s.ProbeIT))
        ctrl += 8;
    if (nc(s.EStopIT))
        ctrl += 16;
    if (nc(s.LIMITIT))
        ctrl += 32;
    // Home switch bits of X, Y, Z, A, B, C in the board's input byte.
    constexpr int homeBit[kAxisCount] = {16, 32, 64, 128, 1, 2};
    int home = 0;
    int homeLimit = 0;
    for (int i = 0; i < kAxisCount; ++i) {
        // Z and A both NC give home = 64 + 1 = 65.
        if (nc(s.*ConfigSnapshot::homeContactTypes()[i]))
            home += homeBit[i];
        if (s.*ConfigSnapshot::homeIsLimit()[i])
            homeLimit += homeBit[i];
    }
    s.CtrlInOpt = static_cast<uint8_t>(ctrl);
    s.HomeOpt = static_cast<uint8_t>(home);
    s.HomeLImOpt = static_cast<uint8_t>(homeLimit);
}

void SetupOutputBits(ConfigSnapshot& s) {
    for (int i = 0; i < kOutputFunctions; ++i)
        s.OutBitsCombo[i] = fields::OutputChoice.load(int64_t{s.OutputBits[i]} + 1);
    s.OutBitsCombo[8] = fields::OutputChoice.load(int64_t{s.AccelOutputBit} + 1);
}

void GetOutputBits(ConfigSnapshot& s) {
    for (int i = 0; i < kOutputFunctions; ++i)
        s.OutputBits[i] = s.OutBitsCombo[i] - 1;
    s.AccelOutputBit = s.accelOutputChoice() - 1;
}

void SetFilterValues(ConfigSnapshot& s) {
    // Step 8 gives 32 ms and step 12 gives 48 ms, the factory values of the three Value fields.
    s.HomeFilterValue = s.homeFilterStep * 4;
    s.CtrlFilterValue = s.controlFilterStep * 4;
    s.UserFilterValue = s.userFilterStep * 4;
}

void GetFilterValues(ConfigSnapshot& s) {
    // A value beyond the list, or below it, shows the factory step.
    auto step = [](int32_t ms, int factoryStep) {
        // Integer division drops any remainder, so 34 ms maps to step 8, the same as 32 ms.
        return ms < 0 ? factoryStep : fields::FilterChoice.withFallback(factoryStep).load(ms / 4);
    };
    s.homeFilterStep = step(s.HomeFilterValue, 8);
    s.controlFilterStep = step(s.CtrlFilterValue, 8);
    s.userFilterStep = step(s.UserFilterValue, 12);
}

void SetRotationBoxes(ConfigSnapshot& s) {
    // Only -1 counts as inverted; any other value, 0 included, leaves the box clear.
    s.invertRotationA = s.AAxisRotation == -1;
    s.invertRotationB = s.BAxisRotation == -1;
    s.invertRotationC = s.CAxisRotation == -1;
}

void SetRotationInverted(ConfigSnapshot& s, int rotaryAxis, bool inverted) {
    // Keeps the box and the stored sign in step; an axis number outside 0..2 changes nothing.
    int32_t rotation = inverted ? -1 : 1;
    switch (rotaryAxis) {
    case 0:
        s.invertRotationA = inverted;
        s.AAxisRotation = rotation;
        break;
    case 1:
        s.invertRotationB = inverted;
        s.BAxisRotation = rotation;
        break;
    case 2:
        s.invertRotationC = inverted;
        s.CAxisRotation = rotation;
        break;
    default:
        break;
    }
}

// Each step reads only stored fields and writes only the fields it derives, so their order does
// not change the result.
void deriveAfterLoad(ConfigSnapshot& s) {
    GetInOptions(s);
    SetupOutputBits(s);
    GetFilterValues(s);
    SetRotationBoxes(s);
}

std::string analogInputText(int32_t raw) {
    // Scales the 10-bit reading to 0..5 V: raw 512 gives 2.502..., shown to two places as 2.50V.
    return formatFixed(raw * 5.0 / 1023.0, 2) + "V";
}

} // namespace sparvel
