#pragma once
// A program file interpreted into a preview session, as the main window
// compiles one for the view: the session starts afresh, then every block is
// read and executed until the program ends or fails.

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "toolpath/model/canon_world_model.h"
#include "toolpath/model/preview_session.h"

#include <cstdint>

namespace sparvel::bench {

// The interpreter's last result (RS274NGC_EXIT or RS274NGC_ENDFILE when whole).
inline int32_t interpretIntoPreview(interp::Canon& canon, PreviewSession& session,
                                    const interp::ProgramText& program) {
    interp::Rs274ngc interp(canon);
    const CanonWorldModel before = CanonWorldModel::of(canon);
    session.begin();
    int32_t result = interp.rs274ngc_init();
    if (result == interp::RS274NGC_OK)
        result = session.interpret(
            nullptr,
            [&] {
                const int32_t opened = interp.rs274ngc_open_stream(program);
                return opened == interp::RS274NGC_OK ? interp.interpretToEnd() : opened;
            },
            [&] {
                before.restoreInto(canon);
                interp.rs274ngc_init();
            });
    session.end();
    interp.rs274ngc_close();
    return result;
}

} // namespace sparvel::bench
