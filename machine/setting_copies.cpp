/*
 * Copies settings owned by the configuration into the program-wide state: nine fields from the
 * configuration snapshot, the debug button from the registry globals, and the arc tolerance from
 * its accessor.
 */
#include "machine/setting_copies.h"

namespace sparvel {

void fillSettingCopies(MachineState& state, const ConfigSnapshot& config,
                       const RegistryUnit& settings) {
    state.HomeDelayValue = config.HomeDelayValue;
    state.MacroButA = config.MacroButA;
    state.MacroButB = config.MacroButB;
    state.MacroButC = config.MacroButC;
    state.MacroButD = config.MacroButD;
    state.MacroSel1 = config.MacroSel1;
    state.MacroSel2 = config.MacroSel2;
    state.Carriage = config.Carriage;
    state.LastActiveTool = config.LastActiveTool;
    state.DebugButton = settings.globals.DebugButton;
    state.RadiusTolerance_MM = settings.RadiusTolerance_MM();
}

} // namespace sparvel
