#include "release_notes.h"

#include "platform/translation.h"

namespace sparvel {

std::vector<std::string> releaseNoteLines() {
    return {
        _("V1.2.8 (February 2017)"),
        _("- Added C-axis interpolated."),
        _("- Independent Rotational axes function added."),
        _("- Added macro from M200 to M207 "),
        _("- Automatic switch in Jog from Tab Position to Tab Velocity after use."),
        _("- Toolsensor on a carriage: you can mount the toolsensor on a carriage end use a macro "
          "to open it and one to close."),
        _("- Enhanced graphic interface."),
        _("- Correction of minors bugs."),
        _("- Firmware V0.049."),
    };
}

} // namespace sparvel
