/*
 * Maps a command code to its enumerator's name as text.
 */
#include "toolpath/command_record.h"

namespace sparvel {

const char* commandName(TCCommand code) {
    // The names follow the codes in order, so entry n names code n. The table must change whenever
    // the enumeration does.
    static constexpr const char* kNames[kCommandCodeCount] = {
        "cmNone",         "cmLinearF",         "cmLinearT",       "cmAcceleration",
        "cmHome",         "cmSetPosition",     "cmDelay",         "cmToolSel",
        "cmFeed",         "cmSetSpindleCW",    "cmSetSpindleCCW", "cmSetSpindleOff",
        "cmPauseProg",    "cmSetSpindleSpeed", "cmMistOn",        "cmFloodOn",
        "cmMistOFF",      "cmFloodOFF",        "cmAuxON",         "cmAuxOFF",
        "cmProbe",        "cmReadProbe",       "cmToolChange",    "cmEndToolChange",
        "cmInternalCMD",  "cmWaitInput",       "cmUseToolOffset", "cmSetOrigin",
        "cmBacklashMove", "cmEnableTHC",
    };
    auto index = static_cast<size_t>(code);
    // Any code at or past the table's end gives an empty string instead of reading out of bounds.
    return index < kCommandCodeCount ? kNames[index] : "";
}

} // namespace sparvel
