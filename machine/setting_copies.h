#pragma once
// The program-wide state keeps copies of a few settings for the threads and
// windows that read them without a configuration snapshot at hand (the homing
// commands, the configuration block, tool measuring, the macro buttons, the
// interpreter's arc tolerance). The configuration owns them; this is the one
// place that copies them over, after the settings are read and after each save.

#include "config/config_snapshot.h"
#include "config/settings/main_settings_file.h"
#include "machine/machine_state.h"

namespace sparvel {

void fillSettingCopies(MachineState& state, const ConfigSnapshot& config,
                       const RegistryUnit& settings);

} // namespace sparvel
