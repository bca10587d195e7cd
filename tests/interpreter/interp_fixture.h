#pragma once
// An interpreter wired to a recording trace and sink, initialised on an empty
// program folder (factory parameters).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/canon_trace.h"
#include "interpreter/error_codes.h"
#include "interpreter/rs274ngc.h"

namespace sparvel::interp::test {

// Reads and executes one line; the result of the read when it failed.
inline int32_t readAndExecute(Rs274ngc& interp, const std::string& text) {
    const int32_t read = interp.rs274ngc_read(text);
    if (read > RS274NGC_ENDFILE)
        return read;
    return interp.rs274ngc_execute("");
}

struct InterpHarness {
    Canon canon;
    RecordingCanonTrace trace;
    RecordingToolpathSink sink;
    Rs274ngc interp{canon};

    explicit InterpHarness(TInterpreterMode mode = TInterpreterMode::imGraphic) {
        canon.setProgramFolder(::testing::TempDir() + "sparvel-interp-no-such-folder/");
        canon.SET_LINE_CONTAINER(&sink);
        canon.setInterpreterMode(mode);
        EXPECT_EQ(interp.rs274ngc_init(), RS274NGC_OK);
        canon.setTrace(&trace);
    }

    int32_t line(const std::string& text) { return readAndExecute(interp, text); }

    // The value of an expression or value text, through "#1=<text>".
    int32_t eval(const std::string& text, double& value) {
        const int32_t r = line("#1=" + text);
        value = interp._setup.parameters[1];
        return r;
    }

    // Runs a whole program the way ngc-trace does; the last result.
    int32_t program(const std::vector<std::string>& lines) {
        program_ = lines;
        const int32_t opened = interp.rs274ngc_open_stream(program_);
        return opened == RS274NGC_OK ? interp.interpretToEnd() : opened;
    }

private:
    std::vector<std::string> program_;
};

} // namespace sparvel::interp::test
