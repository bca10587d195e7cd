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
//
// The command generator and the toolpath model run behind the interpreter
// when any of these asks for what they make:
//   --records   every command record, on its own line as the generator
//               produces it (a feed move held for the look-ahead shows after
//               the call that releases it; record_lines.h gives the form);
//   --spv OUT   the records written as an SD program file, compiled as the
//               program compiles for the card. OUT is written (replaced) only
//               when the program ended without an error and every block was
//               written; otherwise it is left as it was, with a message on
//               stderr and exit code 1;
//   --toolpath  (graphic mode) the toolpath summary before the RESULT line
//               (toolpath/model/toolpath_summary.h gives the form).
// --quiet still prints only the RESULT line.

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "interpreter/canon.h"
#include "interpreter/canon_trace.h"
#include "interpreter/error_codes.h"
#include "interpreter/error_messages.h"
#include "interpreter/program_text.h"
#include "interpreter/rs274ngc.h"
#include "platform/ini_file.h"
#include "platform/numbers.h"
#include "platform/program_path.h"
#include "program_folder.h"
#include "record_lines.h"
#include "spv_output.h"
#include "toolpath/model/canon_world_model.h"
#include "toolpath/model/preview_session.h"
#include "toolpath/model/toolpath_summary.h"

using namespace sparvel;
using namespace sparvel::interp;

namespace {

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Prints each call as it is made, so a long program streams its trace.
class PrintingTrace : public CanonTrace {
public:
    void call(int32_t line, std::string_view name, std::span<const CanonArg> args) override {
        printLine(formatCanonCall(line, name, args));
    }
};

// Where the generator's records go: printed, written to the SD program file,
// or both.
class RecordOutput : public CommandRecordObserver {
public:
    RecordOutput(bool print, ngctrace::SpvOutput* spv) : print_(print), spv_(spv) {}
    void commandProduced(const TSparvelCommand& record) override {
        if (print_)
            printLine(ngctrace::formatCommandRecord(record));
        if (spv_)
            spv_->add(record);
    }

private:
    bool print_;
    ngctrace::SpvOutput* spv_;
};

// Torch-height switches become records like every other machine function.
class GeneratorTorchHeight : public TorchHeightSink {
public:
    explicit GeneratorTorchHeight(NCGenerator& generator) : generator_(generator) {}
    void AddEnableTHC(bool enable, int32_t line) override { generator_.AddEnableTHC(enable, line); }

private:
    NCGenerator& generator_;
};

int usage(const char* message) {
    std::fprintf(stderr, "ngc-trace: %s\n", message);
    std::fprintf(stderr, "usage: ngc-trace FILE [--home DIR] [--mode graphic|execute|line|skip] "
                         "[--lang 0|1|2] [--quiet] [--records] [--spv OUT] [--toolpath]\n");
    return 2;
}

// A program compiled for the card only when it ended as a program ends: at M2
// or M30, or at its closing "%".
bool compiledWhole(int32_t result) {
    return result == RS274NGC_EXIT || result == RS274NGC_ENDFILE;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string mode = "graphic";
    int language = -1;
    bool quiet = false;
    bool records = false;
    bool toolpath = false;
    std::optional<std::string> spvPath;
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
        } else if (arg == "--records") {
            records = true;
        } else if (arg == "--spv") {
            const char* v = value(arg);
            if (!v || *v == '\0')
                return usage("--spv needs a file name");
            spvPath = v;
        } else if (arg == "--toolpath") {
            toolpath = true;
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

    interp::TInterpreterMode interpreterMode;
    if (mode == "graphic")
        interpreterMode = interp::TInterpreterMode::imGraphic;
    else if (mode == "execute")
        interpreterMode = interp::TInterpreterMode::imExecute;
    else if (mode == "line")
        interpreterMode = interp::TInterpreterMode::imLine;
    else if (mode == "skip")
        interpreterMode = interp::TInterpreterMode::imskip;
    else
        return usage("--mode is graphic, execute, line or skip");
    if (toolpath && interpreterMode != interp::TInterpreterMode::imGraphic)
        return usage("--toolpath needs --mode graphic: only a preview builds a toolpath");

    const std::string home = programPathFromArgs(argc, argv);
    if (language < 0) {
        const IniFile settings(home + "Sparvel.ini");
        language = static_cast<int>(settings.ReadInteger("Settings", "Language", 0));
    }

    // The file's bytes as they are, indexed by line: no string per line.
    ProgramText program;
    if (std::string reason; !ProgramText::fromFile(file, program, reason)) {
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

    // Compiling for the card is what the program does with SaveToSDFile set:
    // the interpreter expands tool changes into the file, the generator times
    // every move and the model takes the program's tool offsets.
    const std::atomic<bool> saveToSDFile{spvPath.has_value()};
    interp.setSaveToSDFile(&saveToSDFile);
    std::unique_ptr<ngctrace::SpvOutput> spv;
    if (spvPath) {
        try {
            spv = std::make_unique<ngctrace::SpvOutput>(*spvPath, machine.config().SpindleSpeedMax);
        } catch (const std::system_error& e) {
            std::fprintf(stderr, "ngc-trace: %s\n", e.what());
            return 1;
        }
    }
    RecordOutput recordOutput(records && !quiet, spv.get());
    std::unique_ptr<PreviewSession> preview;
    std::unique_ptr<GeneratorTorchHeight> torchHeight;
    if (records || spv || toolpath) {
        preview = std::make_unique<PreviewSession>(
            canon, std::make_shared<const ConfigSnapshot>(machine.config()));
        preview->sdFile = spv != nullptr;
        // Unwatched records are only counted, as a preview in the window does.
        if ((records && !quiet) || spv)
            preview->generator().setRecordObserver(&recordOutput);
        torchHeight = std::make_unique<GeneratorTorchHeight>(preview->generator());
        canon.setTorchHeightSink(torchHeight.get());
        // As a compile does: the toolpath and the generator start afresh before
        // the interpreter initialises, so whatever the initialisation sends
        // reaches them.
        preview->begin();
        // Nothing drains a run queue here: the records are seen as they are made.
        preview->generator().ClearCommands();
    }

    const CanonWorldModel before = CanonWorldModel::of(canon);
    int32_t result = interp.rs274ngc_init();
    // The interpreter has now read the work offsets from the parameter file:
    // they are the origin in force, as the main window holds it, and the model
    // must place the program's coordinates by the same origin.
    if (preview)
        preview->takeCurrentOffset({canon.GET_EXTERNAL_ORIGIN_X(), canon.GET_EXTERNAL_ORIGIN_Y(),
                                    canon.GET_EXTERNAL_ORIGIN_Z(), canon.GET_EXTERNAL_ORIGIN_A(),
                                    canon.GET_EXTERNAL_ORIGIN_B(), canon.GET_EXTERNAL_ORIGIN_C()});
    auto interpretProgram = [&] {
        const int32_t opened = interp.rs274ngc_open_stream(program);
        return opened == RS274NGC_OK ? interp.interpretToEnd() : opened;
    };
    if (result == RS274NGC_OK && preview) {
        // A printed trace comes from the interpreter as it goes, which runs
        // ahead of a toolpath built on other threads: only a quiet preview
        // is built there.
        preview->pipelined = quiet;
        result = preview->interpret(torchHeight.get(), interpretProgram, [&] {
            before.restoreInto(canon);
            interp.rs274ngc_init();
        });
    } else if (result == RS274NGC_OK) {
        result = interpretProgram();
    }
    if (preview)
        preview->end();
    if (interpreterMode == interp::TInterpreterMode::imExecute &&
        interp.rs274ngc_exitf() != RS274NGC_OK)
        std::fprintf(stderr, "ngc-trace: the parameter file was not saved\n");
    interp.rs274ngc_close();
    canon.setTorchHeightSink(nullptr);

    // Messages go to stderr only after stdout is flushed, so that a merged
    // output keeps whole lines and ends with the RESULT line.
    if (toolpath && !quiet) {
        const std::string summary = formatToolpathSummary(preview->model());
        std::fwrite(summary.data(), 1, summary.size(), stdout);
    }
    std::fflush(stdout);
    int exitCode = 0;
    if (spv) {
        if (!compiledWhole(result)) {
            spv.reset();
            std::fprintf(stderr, "ngc-trace: %s not written: the program stopped at an error\n",
                         spvPath->c_str());
            exitCode = 1;
        } else {
            try {
                spv->commit();
            } catch (const std::system_error& e) {
                std::fprintf(stderr, "ngc-trace: %s\n", e.what());
                exitCode = 1;
            }
        }
    }

    std::string last = "RESULT " + std::to_string(result) + " ";
    last += errorText(result, language);
    last += '\n';
    std::fwrite(last.data(), 1, last.size(), stdout);
    return exitCode;
}
