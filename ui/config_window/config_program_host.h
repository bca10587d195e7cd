#pragma once
// What a configuration save writes from the running program and restarts in
// it: the tool and recent files it stores, the interpreter's parameters and
// settings. Implemented over the program's objects, without widgets; every
// call is on the main thread.

#include "config/configuration_store.h"
#include "config/settings/recent_files.h"

#include <cstdint>

namespace sparvel {

class ConfigProgramHost {
public:
    virtual ~ConfigProgramHost() = default;

    // The tool active now: the profile's "CurrentTool".
    virtual int32_t activeTool() = 0;
    // The recent-files list written with the settings; may be null.
    virtual TMRUList* recentFiles() = 0;
    // The interpreter's parameters, for the offsets.
    virtual InterpreterParameters& interpreterParameters() = 0;
    // The saved settings into the copies the program-wide state keeps of them
    // (and the interpreter's arc tolerance), before anything reads them again.
    virtual void fillSettingCopies() = 0;
    // rs274InitInterpreter: the interpreter takes the saved settings and tools.
    virtual void rs274InitInterpreter() = 0;
    // The interpreter's message language (0 Italian, 1 English, 2 German).
    virtual void SetLanguage(int language) = 0;
};

} // namespace sparvel
