/*
 * Builds the interpreter session and the small adapter classes that each answer one interface of
 * the canonical layer, the core, the command generator or the toolpath model by reading or writing
 * the shared machine state, the configuration store and the host. The constructor creates the
 * adapters first, hands their pointers to the canon and the core, then builds the toolpath model
 * and the front end over the same canon, core and generator. Board positions arrive as step counts
 * and are turned into program units through each axis's resolution. Probe state is read straight
 * from the core's setup flag.
 */
#include "run/interpreter_session.h"

#include "config/settings/user_variables.h"
#include "platform/filled_in.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "platform/translation.h"
#include "toolpath/model/preview_session.h"

#include <cmath>
#include <mutex>

namespace sparvel {

namespace {

// Divides each of the six step counts (x, y, z, a, b, c against Axis[0] to Axis[5]) by that axis's
// resolution and passes the quotient through float, so results carry single precision; for
// example, 1000 steps at resolution 200 gives 5.0.
std::array<double, 6> axisValues(const TPosition& p, const ConfigSnapshot& config) {
    const std::array<int32_t, 6> steps{p.x, p.y, p.z, p.a, p.b, p.c};
    std::array<double, 6> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(steps[i] / config.Axis[i].resolution);
    return values;
}

} // namespace

// Forwards the toolpath model's questions to the session: the mode comes from the canon, the flags
// and the tool offset from the machine state, and the tree and information calls go to the host.
class InterpreterSession::ModelHost final : public GCodeLinesHost {
public:
    explicit ModelHost(InterpreterSession& s) : s_(s) {}
    TInterpreterMode interpreterMode() const override { return s_.canon_.interpreterMode(); }
    std::shared_ptr<const ConfigSnapshot> config() const override {
        return s_.ctx_.config.snapshot();
    }
    bool saveToSDFile() const override { return s_.ctx_.state.SaveToSDFile; }
    int32_t StartBlockRow() const override { return s_.ctx_.host.StartBlockRow(); }
    TNCPosition ControllerPosition() const override { return s_.boardPosition(); }
    TNCPosition CurrentOffset() const override { return s_.ctx_.host.CurrentOffset(); }
    double toolOffsetValue() const override { return s_.ctx_.state.ToolOffsetValue; }
    // Element 1 of the front end's MachineSettings, so the feed is whatever the last fill of that
    // record left there.
    double activeFeed() const override { return s_.frontEnd_->MachineSettings[1]; }
    // Only raises the flag; the run threads read it after each line and clear it themselves.
    void setToolChangeFlag() override { s_.ctx_.state.ToolChangeFlag = true; }
    void AddTool(const TGraphicTool& tool) override { s_.ctx_.host.AddTool(tool); }
    void ClearTree() override { s_.ctx_.host.ClearTree(); }
    void showInformation(std::string_view text, std::string_view caption) override {
        s_.ctx_.host.showInformation(text, caption);
    }

private:
    InterpreterSession& s_;
};

class InterpreterSession::GeneratorHost final : public NCGenHost {
public:
    explicit GeneratorHost(InterpreterSession& s) : s_(s) {}
    NCGenSettings settings() override { return ncGenSettingsFrom(*s_.ctx_.config.snapshot()); }
    TInterpreterMode interpreterMode() override { return s_.canon_.interpreterMode(); }
    bool saveToSDFile() override { return s_.ctx_.state.SaveToSDFile; }
    // Raw step counts, unlike controllerPosition, which goes through boardPosition and so arrives
    // in program units.
    TIPosition boardPosition() override {
        const TPosition p = s_.ctx_.state.CInfo().Position;
        return {p.x, p.y, p.z, p.a, p.b, p.c};
    }
    uint8_t boardDirections() override { return s_.ctx_.state.CInfo().Directions; }
    TNCPosition controllerPosition() override { return s_.boardPosition(); }
    double toolOffsetValue() override { return s_.ctx_.state.ToolOffsetValue; }
    void countCommand() override { ++s_.ctx_.state.TotalCmdCount; }
    // The 64-bit count is narrowed to 32 bits before it is added.
    void countCommands(int64_t count) override {
        s_.ctx_.state.TotalCmdCount += static_cast<int32_t>(count);
    }
    void setTHCTurnOff() override { s_.ctx_.state.THCTurnOff = true; }

private:
    InterpreterSession& s_;
};

// The machine facts of the canonical layer: the configuration's tools, home
// positions and homing settings, and the board's probe result.
class InterpreterSession::Machine final : public interp::CanonMachine {
public:
    explicit Machine(InterpreterSession& s) : s_(s) {}
    interp::CANON_TOOL_TABLE toolBySlot(int32_t slot) const override {
        const TToolEntry tool = s_.ctx_.config.GetToolByID(slot);
        return {tool.ID, tool.length, tool.diameter};
    }
    std::array<double, 6> homePositions() const override {
        const auto config = s_.ctx_.config.snapshot();
        std::array<double, 6> home{};
        for (size_t i = 0; i < home.size(); ++i)
            home[i] = config->Axis[i].HomePosition;
        return home;
    }
    interp::HomingSettings homingSettings() const override {
        const auto config = s_.ctx_.config.snapshot();
        interp::HomingSettings h;
        // axisCount is AxisNumber plus 2, but the loop fills every entry of h.axes, not only the
        // first axisCount.
        h.axisCount = config->AxisNumber + 2;
        for (size_t i = 0; i < h.axes.size(); ++i) {
            const TAxis& a = config->Axis[i];
            h.axes[i] = {a.resolution,   a.MaxVelocity,  a.HomeVelocity1,
                         a.HomePosition, a.HomeSequence, a.ReverseHome};
        }
        // lround rounds half away from zero, so a divisor of 2.5 becomes 3.
        h.HmVelDiv = static_cast<int32_t>(std::lround(config->HmVelDiv));
        return h;
    }
    // Gives nothing until the board marks its probe data valid; position carries all six axes in
    // program units, probePosition only X, Y and Z of the board's probe position.
    std::optional<interp::ProbeReport> probeReport() const override {
        const MVCInfo info = s_.ctx_.state.CInfo();
        if (!info.ProbeValid)
            return std::nullopt;
        const auto config = s_.ctx_.config.snapshot();
        interp::ProbeReport report;
        report.position = axisValues(info.Position, *config);
        const auto probe = axisValues(info.ProbePosition, *config);
        report.probePosition = {probe[0], probe[1], probe[2]};
        return report;
    }
    void synchNCPosition() override { s_.synchNCPosition(); }
    std::optional<interp::ToolSensorReading> toolSensorReading() const override {
        const MVCInfo info = s_.ctx_.state.CInfo();
        if (!info.ProbeValid)
            return std::nullopt;
        const auto config = s_.ctx_.config.snapshot();
        // The Z probe position goes out as a raw step count; the Z resolution travels alongside it
        // so the canonical layer can convert it.
        return interp::ToolSensorReading{config->SensorHeight, config->Axis[2].MinLim,
                                         config->Axis[2].resolution,
                                         static_cast<double>(info.ProbePosition.z)};
    }
    // A failed write to the tool file does not stop the run; the operator gets a notice that holds
    // nothing up, and the length stays in use.
    void setToolLength(int32_t id, double length) override {
        try {
            s_.ctx_.config.SetToolLength(id, length);
        } catch (const FileWriteError& e) {
            // The run goes on with the measured length, which the tool file
            // does not hold: the next start would use the old one.
            s_.ctx_.host.showNotice(
                _("Tool library"),
                filledIn(_("The measured length %1 of tool %2 is in use, but it could not be "
                           "saved in the tool file: %3"),
                         {formatFixed(length, 3), std::to_string(id), e.what()}));
        }
        // Runs whether or not the save succeeded, so a tool grid on show follows the length the
        // run actually uses.
        if (s_.onToolLengthSet)
            s_.onToolLengthSet(id, length);
    }
    double toolLengthOffset() const override { return s_.ctx_.state.ToolOffsetValue; }

private:
    InterpreterSession& s_;
};

class InterpreterSession::TorchHeight final : public interp::TorchHeightSink {
public:
    explicit TorchHeight(InterpreterSession& s) : s_(s) {}
    void AddEnableTHC(bool enable, int32_t line) override {
        // Torch height switches go to the generator together with their source line.
        s_.generator_.AddEnableTHC(enable, line);
    }

private:
    InterpreterSession& s_;
};

class InterpreterSession::Macros final : public interp::MacroSource {
public:
    explicit Macros(InterpreterSession& s) : s_(s) {}
    void ReadMacroFromFile(interp::MacroLines& list, int32_t macroid) const override {
        s_.ctx_.config.macros().ReadMacroFromFile(list, macroid);
    }
    void GetToolChangeLoad(interp::MacroLines& list, int32_t id) const override {
        s_.ctx_.config.macros().GetToolChangeLoad(list, id);
    }
    void GetToolChangeUnload(interp::MacroLines& list, int32_t id) const override {
        s_.ctx_.config.macros().GetToolChangeUnload(list, id);
    }

private:
    InterpreterSession& s_;
};

class InterpreterSession::UserVariables final : public interp::UserVariableStore {
public:
    explicit UserVariables(InterpreterSession& s) : s_(s) {}
    // Copies at most kUserVariableCount values into the program-wide user variables (extra values
    // are ignored, missing ones leave the rest as they were), then writes the file; a write error
    // reports false, but the values in memory stay updated.
    bool SaveDataToFile(std::span<const double> currentValues) override {
        TUserVariables& vars = s_.ctx_.state.UserVariables;
        for (size_t i = 0; i < currentValues.size() && i < size_t{kUserVariableCount}; ++i)
            vars.setCurrent(static_cast<int>(i), currentValues[i]);
        try {
            vars.SaveDataToFile(s_.ctx_.config.ProgramPath() + kUserVariablesFileName);
        } catch (const FileWriteError&) {
            return false;
        }
        return true;
    }

private:
    InterpreterSession& s_;
};

// The core sleeps through this clock while it waits for a probe inside a
// subroutine or a macro. When the thread that runs it is told to stop, the
// wait ends as if the run side had finished the probe (without a result).
class InterpreterSession::StopAwareClock final : public Clock {
public:
    explicit StopAwareClock(InterpreterSession& s) : s_(s) {}
    uint32_t tickCountMs() override { return s_.ctx_.clock.tickCountMs(); }
    void sleepMs(uint32_t ms) override {
        // Sleeps first, then asks the stop check; while it answers true, every sleep ends the
        // probe again.
        s_.ctx_.clock.sleepMs(ms);
        std::function<bool()> stop;
        {
            std::lock_guard lock(mutex_);
            // The function is copied under the lock and called outside it, so setStop from another
            // thread can swap or clear it while a check runs.
            stop = stop_;
        }
        if (stop && stop())
            s_.frontEnd_->ProbeEnd();
    }
    void setStop(std::function<bool()> stop) {
        std::lock_guard lock(mutex_);
        stop_ = std::move(stop);
    }

private:
    InterpreterSession& s_;
    std::mutex mutex_; // guards stop_
    std::function<bool()> stop_;
};

// Members are built in declaration order: the adapters only keep a reference to the session here,
// and the generator gets its host and queue after both exist.
InterpreterSession::InterpreterSession(InterpreterSessionContext context)
    : ctx_(context), modelHost_(std::make_unique<ModelHost>(*this)),
      generatorHost_(std::make_unique<GeneratorHost>(*this)),
      machine_(std::make_unique<Machine>(*this)),
      torchHeight_(std::make_unique<TorchHeight>(*this)), macros_(std::make_unique<Macros>(*this)),
      userVariables_(std::make_unique<UserVariables>(*this)),
      coreClock_(std::make_unique<StopAwareClock>(*this)), queue_(ctx_.state.coCommandQueue),
      generator_(*generatorHost_, queue_) {
    canon_.setProgramFolder(ctx_.config.ProgramPath());
    canon_.setMachine(machine_.get());
    canon_.setTorchHeightSink(torchHeight_.get());
    core_.setMacroSource(macros_.get());
    core_.setUserVariableStore(userVariables_.get());
    core_.setSaveToSDFile(&ctx_.state.SaveToSDFile);
    core_.setClock(coreClock_.get());
    // The model needs the scene, the generator and the canon; the front end comes last because it
    // takes the model's pointer.
    model_ = std::make_unique<TGCodeLines>(&scene_, generator_, *modelHost_, &canon_);
    frontEnd_ = std::make_unique<InterpreterFrontEnd>(
        FrontEndContext{core_, canon_, generator_, ctx_.host, ctx_.state, ctx_.config, ctx_.log,
                        model_.get(), torchHeight_.get()});
    // The mode starts as the program-wide state holds it.
    canon_.setInterpreterMode(ctx_.state._interpreter_mode);
    // Comes after the core is wired, because it writes into the core.
    loadSettings();
}

InterpreterSession::~InterpreterSession() {
    // The canon is left without a line container before the members are destroyed in reverse
    // declaration order, which takes model_ down before canon_.
    canon_.SET_LINE_CONTAINER(nullptr);
}

void InterpreterSession::applyRadiusTolerance() {
    // A tolerance of 0 or less keeps the core's own value; 0.01, for example, replaces it.
    if (const double tolerance = ctx_.state.RadiusTolerance_MM; tolerance > 0)
        core_.RadiusTolerance_MM = tolerance;
}

void InterpreterSession::loadSettings() {
    applyRadiusTolerance();
    // Each user variable is copied by index with its name, current value and limits.
    for (int i = 0; i < kUserVariableCount; ++i) {
        const TUserVariable v = ctx_.state.UserVariables.get(i);
        core_.userVariables.set(i, {v.name, v.current, v.minv, v.maxv});
    }
}

TNCPosition InterpreterSession::boardPosition() const {
    // Each call reads a fresh board report and a fresh configuration snapshot.
    const auto v = axisValues(ctx_.state.CInfo().Position, *ctx_.config.snapshot());
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void InterpreterSession::synchNCPosition() {
    // The generator is synchronised first, then the model, both to the board's reported position.
    generator_.SynchNCPosition();
    model_->SynchPosition();
}

void InterpreterSession::setStopRequest(std::function<bool()> stopRequested) {
    // Passing nullptr clears the check once a thread has finished.
    coreClock_->setStop(std::move(stopRequested));
}

bool InterpreterSession::probePending() const {
    // Any flag value other than OFF counts as pending, while probeMoving accepts only ONN, so a
    // moving probe is always also pending.
    return core_._setup.probe_flag != interp::OFF;
}

bool InterpreterSession::probeMoving() const {
    return core_._setup.probe_flag == interp::ONN;
}

} // namespace sparvel
