#pragma once
// Printing canonical calls as "<source line> NAME(arg, arg, ...)": reals with
// four decimals, integers as they are. Used by ngc-trace and the tests' golden
// traces, and a recording trace and sink for tests.

#include <string>
#include <vector>

#include "interpreter/canon_ports.h"

namespace sparvel::interp {

std::string formatCanonCall(int32_t line, std::string_view name, std::span<const CanonArg> args);

// Keeps every traced call as its printed line.
class RecordingCanonTrace : public CanonTrace {
public:
    void call(int32_t line, std::string_view name, std::span<const CanonArg> args) override {
        lines.push_back(formatCanonCall(line, name, args));
    }
    std::vector<std::string> lines;
};

// A toolpath sink that keeps every call it receives, printed in the same form
// with the line number first (-1 for the one call that carries none).
class RecordingToolpathSink : public ToolpathSink {
public:
    std::vector<std::string> calls;

    // Each call of interpreter/toolpath_calls.h.
    SPARVEL_TOOLPATH_CALLS(SPARVEL_TOOLPATH_CALL_OVERRIDE)

private:
    void record(int32_t line, std::string_view name, std::initializer_list<CanonArg> args) {
        calls.push_back(formatCanonCall(line, name, {args.begin(), args.size()}));
    }
};

} // namespace sparvel::interp
