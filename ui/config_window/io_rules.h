#pragma once
// The rules of the inputs/outputs and rotary-axis pages: an output or input is
// never shared between two functions, the keypad emulation keeps inputs 6 and 7
// for itself, and the rotary axes never lie along the same linear axis.
// Each rule edits a settings value as its control would and says whether the
// operator's choice was refused.

#include "config/config_snapshot.h"

#include <array>
#include <string_view>

namespace sparvel {

enum class IoRefusal { None, OutputInUse, InputInUse, Inputs67Used };

// The operator's text for a refusal (untranslated source); empty for None.
std::string_view refusalText(IoRefusal refusal);

// The 14 output choices: the 13 output functions (CBOut0 .. CBOut12, in the
// order of OutBitsCombo), then cbOrientSpindleOut. Item 0 is "None", item k + 1
// output k.
inline constexpr int kOutputControls = kOutputFunctions + 1;
inline constexpr int kOrientSpindleOutControl = kOutputFunctions;
int& outputChoice(ConfigSnapshot& s, int control);
int outputChoice(const ConfigSnapshot& s, int control);

// Sets output control `control` to item `item`; an output another control holds
// is refused and the control falls back to "None".
IoRefusal setOutputChoice(ConfigSnapshot& s, int control, int item);

// The five input choices that name an input of the board; item 0 "None", k + 1
// input k.
enum class InputControl { AtSpeed, ZeroSpeed, OrientSpindle, DoorSecurity, Start };
inline constexpr std::array<InputControl, 5> kInputControls = {
    InputControl::AtSpeed, InputControl::ZeroSpeed, InputControl::OrientSpindle,
    InputControl::DoorSecurity, InputControl::Start};
int& inputChoice(ConfigSnapshot& s, InputControl control);

// Sets an input choice; an input another of the five holds, or input 6 or 7
// while the keypad emulation is on, is refused and the control falls back to
// "None".
IoRefusal setInputChoice(ConfigSnapshot& s, InputControl control, int item);

// Checks or unchecks "Emulate F3..F5"; checking it while one of the five input
// choices holds input 6 or 7 is refused and the box stays unchecked.
IoRefusal setEmulateF3F5Start(ConfigSnapshot& s, bool checked);

// "Parallel to" of the three rotary axes (0 A, 1 B, 2 C; choices 0 X, 1 Y, 2 Z).
int& alongChoice(ConfigSnapshot& s, int rotaryAxis);

class ParallelToChoices {
public:
    // The operator enters an axis's radio group: its choice is remembered.
    void enter(const ConfigSnapshot& s, int rotaryAxis);
    // The operator picks `choice` for `rotaryAxis`: another rotary axis lying
    // along the same linear axis takes the picked axis's remembered choice.
    void choose(ConfigSnapshot& s, int rotaryAxis, int choice);

private:
    std::array<int, 3> remembered_ = {0, 1, 2}; // OldAAlong, OldBAlong, OldCAlong
};

} // namespace sparvel
