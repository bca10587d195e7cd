// Kept apart so that a new version recompiles only this file.
#include "splash_info.h"

namespace sparvel {

std::string compiledProgramVersion() {
    return SPARVEL_PROGRAM_VERSION;
}

} // namespace sparvel
