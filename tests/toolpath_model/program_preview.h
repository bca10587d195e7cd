#pragma once
// A whole program interpreted into a toolpath model, the way a preview (the
// compile of the main window) runs it.

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/rs274ngc.h"
#include "toolpath/model/preview_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sparvel::testing {

struct ProgramPreview {
    interp::Canon canon;
    interp::Rs274ngc interp{canon};
    std::unique_ptr<PreviewSession> session;

    explicit ProgramPreview(const ConfigSnapshot& config) {
        canon.setProgramFolder(::testing::TempDir() + "sparvel-toolpath-no-such-folder/");
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        session =
            std::make_unique<PreviewSession>(canon, std::make_shared<const ConfigSnapshot>(config));
        EXPECT_EQ(interp.rs274ngc_init(), interp::RS274NGC_OK);
    }

    // Interprets the program in the mode given; the last result.
    int32_t run(std::vector<std::string> lines, interp::TInterpreterMode mode = interp::TInterpreterMode::imGraphic) {
        canon.setInterpreterMode(mode);
        session->begin();
        program_ = std::move(lines);
        int32_t result = interp.rs274ngc_open_stream(program_);
        if (result == interp::RS274NGC_OK)
            result = interp.interpretToEnd();
        interp.rs274ngc_close();
        session->end();
        return result;
    }
    TGCodeLines& model() { return session->model(); }

private:
    std::vector<std::string> program_;
};

} // namespace sparvel::testing
