// Feeds arbitrary text to the line reader and the expression evaluator: each
// line must end in a result code, never a crash, a hang or undefined behaviour.
// The input is split at newlines; the lines run as single commands and then as
// a program, read and executed line by line. The same lines serve as the user
// macros and tool-change macros, so nested calls are exercised too.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_messages.h"
#include "interpreter/rs274ngc.h"

using namespace sparvel::interp;

namespace {

// Macro n is up to four input lines starting at line n.
class InputMacros : public MacroSource {
public:
    explicit InputMacros(const std::vector<std::string>& lines) : lines_(lines) {}
    void ReadMacroFromFile(MacroLines& list, int32_t macroid) const override {
        fill(list, macroid);
    }
    void GetToolChangeLoad(MacroLines& list, int32_t id) const override { fill(list, id + 1); }
    void GetToolChangeUnload(MacroLines& list, int32_t id) const override { fill(list, id); }

private:
    void fill(MacroLines& list, int32_t first) const {
        list.clear();
        for (size_t i = static_cast<size_t>(first); i < lines_.size() && list.size() < 4; ++i)
            list.push_back(lines_[i]);
    }
    const std::vector<std::string>& lines_;
};

void check(int32_t result) {
    if (result < 0 || result >= RS274NGC_ERROR_TEXTS || errorText(result, 1).empty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Canon canon;
    canon.setProgramFolder("/nonexistent-sparvel-fuzz/");
    canon.setInterpreterMode(TInterpreterMode::imGraphic);
    Rs274ngc interp(canon);
    interp.userVariables.set(0, {"len", 0, 0, 0});
    interp.userVariables.set(1, {"Limit", 0, -5, 5});
    interp.userVariables.set(2, {"a", 0, 0, 0});
    check(interp.rs274ngc_init());

    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    lines.push_back(current);
    const InputMacros macros(lines);
    interp.setMacroSource(&macros);

    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        check(interp.rs274ngc_execute(line));
    }

    check(interp.rs274ngc_init());
    int32_t result = interp.rs274ngc_open_stream(lines);
    check(result);
    for (size_t guard = 0; result == RS274NGC_OK && guard <= lines.size(); ++guard) {
        result = interp.rs274ngc_read("");
        check(result);
        if (result != RS274NGC_OK && result != RS274NGC_EXECUTE_FINISH)
            break;
        result = interp.rs274ngc_execute("");
        check(result);
        if (result == RS274NGC_EXECUTE_FINISH)
            result = RS274NGC_OK;
    }
    interp.rs274ngc_close();
    check(interp.rs274ngc_do_toolchange(1, 2));
    return 0;
}
