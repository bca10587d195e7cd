/*
 * Keeps the inputs/outputs and rotary-axis choices of a ConfigSnapshot consistent. Each setter
 * first looks at the other controls' values and, on a clash, writes 0 ("None") into its own
 * control instead of the item and returns the refusal; otherwise it writes the item. Inputs are
 * resolved through one const accessor that the writable accessor casts back, so both always name
 * the same field. ParallelToChoices keeps one remembered value per rotary axis: enter records an
 * axis's value before the operator changes it, and choose hands that value to the axis that the
 * new pick would collide with.
 */
#include "io_rules.h"

#include "platform/translation.h"

namespace sparvel {

namespace {

constexpr int kInput6Item = 7; // item k + 1 is input k
constexpr int kInput7Item = 8;

bool isInput6Or7(int item) {
    return item == kInput6Item || item == kInput7Item;
}

// Start, and any value outside the enum, falls through to cbStartInput; the reference is const so
// that inputChoice can reuse this one mapping for writing.
const int& inputChoiceOf(const ConfigSnapshot& s, InputControl control) {
    switch (control) {
    case InputControl::AtSpeed:
        return s.cbAtSpeedInput;
    case InputControl::ZeroSpeed:
        return s.cbZeroSpeedInput;
    case InputControl::OrientSpindle:
        return s.cbOrientSpindleInput;
    case InputControl::DoorSecurity:
        return s.cbDoorSecurity;
    case InputControl::Start:
        break;
    }
    return s.cbStartInput;
}

} // namespace

std::string_view refusalText(IoRefusal refusal) {
    switch (refusal) {
    case IoRefusal::None:
        return {};
    case IoRefusal::OutputInUse:
        return N_("Output port is already in use");
    case IoRefusal::InputInUse:
        return N_("Input port is already in use");
    case IoRefusal::Inputs67Used:
        return N_("The inputs 6 and/or 7 are used");
    }
    return {};
}

// The last control has a field of its own; every other index goes through at(), so an index
// outside OutBitsCombo throws std::out_of_range.
int& outputChoice(ConfigSnapshot& s, int control) {
    return control == kOrientSpindleOutControl ? s.cbOrientSpindleOut : s.OutBitsCombo.at(control);
}

int outputChoice(const ConfigSnapshot& s, int control) {
    return control == kOrientSpindleOutControl ? s.cbOrientSpindleOut : s.OutBitsCombo.at(control);
}

IoRefusal setOutputChoice(ConfigSnapshot& s, int control, int item) {
    int& choice = outputChoice(s, control);
    // Item 0 skips the scan, so any number of controls may hold "None". Example: control 2 asking
    // item 5 while control 7 holds 5 gets 0 and OutputInUse; control 7 keeps 5.
    if (item > 0) {
        for (int other = 0; other < kOutputControls; ++other) {
            if (other != control && outputChoice(s, other) == item) {
                choice = 0;
                return IoRefusal::OutputInUse;
            }
        }
    }
    choice = item;
    return IoRefusal::None;
}

int& inputChoice(ConfigSnapshot& s, InputControl control) {
    // Writing through the cast is defined because `s` itself is not const here.
    return const_cast<int&>(inputChoiceOf(s, control));
}

IoRefusal setInputChoice(ConfigSnapshot& s, InputControl control, int item) {
    int& choice = inputChoice(s, control);
    if (item > 0) {
        // The control's own current value is left out of the comparison, so choosing the item it
        // already holds is accepted.
        bool shared = false;
        for (InputControl other : kInputControls) {
            shared = shared || (other != control && inputChoiceOf(s, other) == item);
        }
        // With the emulation on, items 7 and 8 are refused even when no other control holds them.
        if (shared || (s.EmulateF3F5Start && isInput6Or7(item))) {
            choice = 0;
            return IoRefusal::InputInUse;
        }
    }
    choice = item;
    return IoRefusal::None;
}

IoRefusal setEmulateF3F5Start(ConfigSnapshot& s, bool checked) {
    // Unchecking is accepted as is; only checking looks at the five input choices.
    if (checked) {
        for (InputControl control : kInputControls) {
            if (isInput6Or7(inputChoiceOf(s, control))) {
                s.EmulateF3F5Start = false;
                return IoRefusal::Inputs67Used;
            }
        }
    }
    s.EmulateF3F5Start = checked;
    return IoRefusal::None;
}

// Any axis other than 0 or 1 resolves to C.
int& alongChoice(ConfigSnapshot& s, int rotaryAxis) {
    switch (rotaryAxis) {
    case 0:
        return s.AAxisAlong;
    case 1:
        return s.BAxisAlong;
    default:
        return s.CAxisAlong;
    }
}

void ParallelToChoices::enter(const ConfigSnapshot& s, int rotaryAxis) {
    const int along[] = {s.AAxisAlong, s.BAxisAlong, s.CAxisAlong};
    remembered_.at(rotaryAxis) = along[rotaryAxis];
}

// Example: A on X, B on Y, C on Z, remembered {0, 1, 2}; picking Y for A sets A to 1, finds B on
// 1, gives B A's remembered 0 and remembers it, then remembers 1 for A: A on Y, B on X, C on Z.
void ParallelToChoices::choose(ConfigSnapshot& s, int rotaryAxis, int choice) {
    alongChoice(s, rotaryAxis) = choice;
    // The other two in the order A, B, C without the chosen one.
    for (int other = 0; other < 3; ++other) {
        if (other != rotaryAxis && alongChoice(s, other) == choice) {
            alongChoice(s, other) = remembered_.at(rotaryAxis);
            remembered_.at(other) = alongChoice(s, other);
            // When the three axes were distinct before the pick, at most one other axis can match
            // it, so the scan stops at the first.
            break;
        }
    }
    remembered_.at(rotaryAxis) = choice;
}

} // namespace sparvel
