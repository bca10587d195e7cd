#include "release_notes.h"

#include "splash_info.h"

#include "platform/translation.h"

namespace sparvel {

std::vector<std::string> releaseNoteLines() {
    // The notes of this program, under the version About shows.
    return {
        "V" + compiledProgramVersion(),
        _("- The operator program for Linux: programs opened, compiled, previewed in 3D, "
          "simulated and run on the board."),
        _("- The MorvaneController library, the only part that talks to the board over USB."),
        _("- A simulated board, to try the program and a machine without hardware."),
        _("- Texts in Italian, English and German."),
    };
}

} // namespace sparvel
