// ngc-trace FILE: interprets an NC program without a window and prints one
// canonical call per line as "<source line> NAME(arg, ...)", then
// "RESULT <code> <message>" for the last line interpreted.
//
// Options: --home DIR (program folder), --mode graphic|execute|line|skip,
// --lang 0|1|2 (Italian, English, German), --quiet (only the RESULT line).
// From the program folder it reads the parameter file "rs274ngc.var", the tool
// file, the user variables, the macro files, and the message language and arc
// radius tolerance of "Sparvel.ini"; factory values stand in for whatever is
// missing. In execute mode the end of the program is the end of a run: the
// parameter file and the user variables are saved back, as a run saves them.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/canon_trace.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_messages.h"
#include "interpreter/rs274ngc.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "program_folder.h"

using namespace sparvel;
using namespace sparvel::interp;

namespace {

// Prints each call as it is made, so a long program streams its trace.
class PrintingTrace : public CanonTrace {
public:
    void call(int32_t line, std::string_view name, std::span<const CanonArg> args) override {
        const std::string text = formatCanonCall(line, name, args);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
};

int usage(const char* message) {
    std::fprintf(stderr, "ngc-trace: %s\n", message);
    std::fprintf(stderr, "usage: ngc-trace FILE [--home DIR] [--mode graphic|execute|line|skip] "
                         "[--lang 0|1|2] [--quiet]\n");
    return 2;
}

std::vector<std::string> readProgram(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string mode = "graphic";
    int language = -1;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view option) -> const char* {
            if (i + 1 >= argc)
                return nullptr;
            (void)option;
            return argv[++i];
        };
        if (arg == "--home" || arg.starts_with("--home=")) {
            if (arg == "--home" && !value(arg))
                return usage("--home needs a folder");
        } else if (arg == "--mode") {
            const char* v = value(arg);
            if (!v)
                return usage("--mode needs a value");
            mode = v;
        } else if (arg == "--lang") {
            const char* v = value(arg);
            const auto n = v ? parseInt(v) : std::nullopt;
            if (!n)
                return usage("--lang needs 0, 1 or 2");
            language = static_cast<int>(*n);
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--records" || arg == "--spv") {
            return usage("command records are not produced by this build");
        } else if (!arg.empty() && arg[0] == '-') {
            return usage("unknown option");
        } else if (file.empty()) {
            file = std::string(arg);
        } else {
            return usage("only one program file");
        }
    }
    if (file.empty())
        return usage("no program file");

    TInterpreterMode interpreterMode;
    if (mode == "graphic")
        interpreterMode = TInterpreterMode::imGraphic;
    else if (mode == "execute")
        interpreterMode = TInterpreterMode::imExecute;
    else if (mode == "line")
        interpreterMode = TInterpreterMode::imLine;
    else if (mode == "skip")
        interpreterMode = TInterpreterMode::imskip;
    else
        return usage("--mode is graphic, execute, line or skip");

    const std::string home = programPathFromArgs(argc, argv);
    if (language < 0) {
        const IniFile settings(home + "Sparvel.ini");
        language = static_cast<int>(settings.ReadInteger("Settings", "Language", 0));
    }

    bool readable = false;
    const std::vector<std::string> program = readProgram(file, readable);
    if (!readable) {
        std::fprintf(stderr, "ngc-trace: cannot read %s\n", file.c_str());
        return 2;
    }

    PrintingTrace printer;
    ngctrace::ProgramFolderMachine machine(home);
    Canon canon;
    canon.setMachine(&machine);
    canon.setProgramFolder(home);
    canon.setInterpreterMode(interpreterMode);
    if (!quiet)
        canon.setTrace(&printer);
    Rs274ngc interp(canon);
    ngctrace::ProgramFolderUserVariables userVariables(home);
    userVariables.fill(interp.userVariables);
    interp.setUserVariableStore(&userVariables);
    const ngctrace::ProgramFolderMacros macros(home);
    interp.setMacroSource(&macros);
    interp.RadiusTolerance_MM = ngctrace::radiusToleranceMm(home);

    int32_t result = interp.rs274ngc_init();
    if (result == RS274NGC_OK)
        result = interp.rs274ngc_open_stream(program);
    while (result == RS274NGC_OK) {
        const int32_t read = interp.rs274ngc_read("");
        if (read != RS274NGC_OK && read != RS274NGC_EXECUTE_FINISH) {
            result = read;
            break;
        }
        const int32_t executed = interp.rs274ngc_execute("");
        if (executed != RS274NGC_OK && executed != RS274NGC_EXECUTE_FINISH) {
            result = executed;
            break;
        }
    }
    if (interpreterMode == TInterpreterMode::imExecute && interp.rs274ngc_exitf() != RS274NGC_OK)
        std::fprintf(stderr, "ngc-trace: the parameter file was not saved\n");
    interp.rs274ngc_close();

    std::fflush(stdout);
    std::string last = "RESULT " + std::to_string(result) + " ";
    last += errorText(result, language);
    last += '\n';
    std::fwrite(last.data(), 1, last.size(), stdout);
    return 0;
}
