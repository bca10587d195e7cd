#pragma once
// The settings the board would be configured and moved by (the machine
// profile and the work offsets in force) that the start found and could not
// read. Until the operator has been told which file, why, and what the
// program would use in its place, and has chosen to go on with that, the
// board is not configured (MachineState::SettingsUnconfirmed), so nothing
// moves; the other answer ends the program. A file that was not read is
// never written over, whatever the answer.

#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

class DialogService;
class OperatorRuntime;

struct UnreadSetting {
    std::string refusal; // the file and why it was not read
    std::string instead; // what the program would use in its place
};

// What the start could not read, in the language of the moment:
// "Sparvel.ini" and "Machines.ini" as the last reading of the settings found
// them, and the parameter file as the interpreter's start left it
// (`parameterInit`, the result of that start).
std::vector<UnreadSetting> unreadSettings(OperatorRuntime& runtime, int32_t parameterInit);

// The choice at the start, after the interpreter's start (`parameterInit`).
// With nothing unread, true at once. Otherwise the operator is asked to go on
// with the values named or to end the program: true when going on (the
// interpreter then holds factory parameters where its file was not read, and
// a board may be configured); false when the program is to end.
bool confirmUnreadSettings(OperatorRuntime& runtime, DialogService& dialogs,
                           int32_t parameterInit);

} // namespace sparvel
