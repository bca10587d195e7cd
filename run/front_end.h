#pragma once
// rs274interpreter: the interpreter's face towards the main window and the
// configuration window. It owns the interpreter mode, interprets a whole
// program for the preview (with progress and error reporting), single zeroing
// and set-position lines, macro texts for a syntax check and start-up blocks,
// and offers the tool-offset helpers, the message language, the active codes,
// the origin, the numbered parameters and the synchronisation of the
// interpreter with the machine.
//
// Every entry runs on the main thread and never while an interpreter thread
// runs; only ProbeEnd (the run thread) and the getters of the origin, the
// origin index and the spindle speed are called during a run.

#include "config/configuration_store.h"
#include "interpreter/canon.h"
#include "interpreter/rs274ngc.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "run/front_end_host.h"
#include "toolpath/model/canon_world_model.h"
#include "toolpath/model/gcode_lines.h"
#include "toolpath/ncgen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// The records the main window shows (unit gcodeInterpreter).
using TActiveGCodes = std::array<int32_t, interp::RS274NGC_ACTIVE_G_CODES>;
using TActiveMCodes = std::array<int32_t, interp::RS274NGC_ACTIVE_M_CODES>;
using TSettings = std::array<double, interp::RS274NGC_ACTIVE_SETTINGS>;
using TAxisOrigin = std::array<double, 6>;
enum class TSubError : uint8_t {
    seNoError = 0,
    seNoSubReturn = 1,
    seUndefined = 2,
    seRecursiveCall = 3,
    seMissingParameter = 4,
    seLabelDefined = 5,
};

struct FrontEndContext {
    interp::Rs274ngc& core;
    interp::Canon& canon;
    NCGenerator& generator;
    FrontEndHost& host;
    MachineState& state;
    const ConfigurationStore& config;
    EventLog& log;
    // A preview is built on threads of its own into this model, when there
    // is one, with the canonical layer's torch height switches going here.
    TGCodeLines* model = nullptr;
    interp::TorchHeightSink* torchHeight = nullptr;
};

class InterpreterFrontEnd {
public:
    explicit InterpreterFrontEnd(FrontEndContext context);

    // --- interpreter mode ---
    // Set at the start of each interpretation, never reset at its end.
    void setMode(interp::TInterpreterMode mode);
    interp::TInterpreterMode mode() const { return ctx_.canon.interpreterMode(); }

    // --- interpretation entries ---
    // The preview of a whole program; the result code.
    int32_t rs274interpretFile(const interp::ProgramText& afile);
    int32_t rs274interpretFile(const std::vector<std::string>& afile) {
        return rs274interpretFile(interp::ProgramText(afile));
    }
    // True when the line gave 0, 1 or 2. `store` keeps the new state and saves
    // the parameter and user-variable files; otherwise everything is put back.
    bool InterpretLine(std::string_view line, bool store);
    // The message of a failing macro line (empty when it is good) and its column.
    std::string InterpretMacroLine(std::string_view line, int32_t& xpos);
    // Checks the lines in turn up to the first failing one: its message, its
    // index in `linenum` (the number of lines when none failed) and column.
    std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                    int32_t& xpos);
    void ExecuteBlock(std::string_view block);
    void ApplyToolOffset();
    // The operator says which tool is in the spindle (loaded by hand, or
    // found there after a change cut short): it becomes the current tool,
    // with its length offset in force.
    void SetToolInSpindle(int32_t tool);
    void SetLastToolUsed();
    // The end of a run with manual tool changes: no offset stays in force.
    void ResetToolOffset();
    int32_t rs274InitInterpreter();
    void SetToolChangeMode();

    // --- state access and synchronisation ---
    void StoreSetup();
    void RestoreSetup();
    void GetGMS(TActiveGCodes& g_codes, TActiveMCodes& m_codes, TSettings& settings,
                int32_t& origin_index) const;
    int32_t GetOriginIndex() const;
    void GetOrigin(TAxisOrigin& axis) const;
    double GetSpindleSpeed() const { return ctx_.canon.GET_EXTERNAL_SPEED(); }
    void SynchPosition(double x, double y, double z, double a, double b, double c);
    void SynchSettings(double feed, double sspeed, int32_t sp_status, int32_t mist, int32_t flood,
                       int32_t lut);
    // Any thread: the probe move has ended.
    void ProbeEnd();
    void SetRS274Parameter(int32_t idx, double value);
    // 0 for an index outside the table.
    double GetRS274Parameter(int32_t idx) const;
    bool SaveParameterFile() { return ctx_.core.rs274ngc_save_parameter_file(); }
    // Why the parameter file was refused at the last start of the interpreter
    // (naming it); empty when it was read or missing.
    const std::string& parameterFileRefusal() const { return ctx_.core.parameterFileRefusal(); }
    // The operator chose to go on without the parameter file: the interpreter
    // starts again on factory parameters, kept in memory only
    // (Rs274ngc::rs274ngc_take_factory_parameters).
    int32_t useFactoryParameters() {
        ctx_.core.rs274ngc_take_factory_parameters();
        return rs274InitInterpreter();
    }
    void SetLanguage(int32_t l);
    // The language of the message table in use, none before SetLanguage.
    std::optional<int32_t> language() const { return language_; }
    // The text of a result code in the message language (English before one
    // is chosen).
    std::string messageText(int32_t code) const;
    void ReportError(int32_t error);
    void ReportMDIError(int32_t error);

    // The globals of gcodeInterpreter, filled by the main window through GetGMS.
    TActiveGCodes Active_G{};
    TActiveMCodes Active_M{};
    TSettings MachineSettings{};
    TSubError SubError = TSubError::seNoError;
    bool HasSub() const { return ctx_.core.HasSub; }

private:
    bool readAndExecute(std::string_view line, int32_t& status);
    // The interpreter's program Z and offset follow `offsetMm` as G43 would.
    void takeOffsetInForce(double offsetMm);
    // Runs a block that sets an offset without a run: it is in force at once.
    void applyOffsetNow(std::string_view block);

    FrontEndContext ctx_;
    interp::TSetup_struct Setup_backup;
    CanonWorldModel canonBackup_;
    // What the toolpath model hands on to the machine state while a line is
    // interpreted; put back with the interpreter so that a check leaves the
    // tool-change flag as it was.
    bool toolChangeFlagBackup_ = false;
    std::optional<int32_t> language_;
};

} // namespace sparvel
