#pragma once
// The interpreter as the program holds it: the canonical layer, the core, the
// command generator with the run queue, the toolpath model and the front end,
// wired to the program-wide machine state and the configuration store. The
// main window keeps one for the whole run of the program; the preview, single
// lines, program runs and MDI lines all use it. Tests build one on their own
// machine state, configuration and host.

#include "config/configuration_store.h"
#include "interpreter/canon.h"
#include "interpreter/rs274ngc.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "platform/clock.h"
#include "run/front_end.h"
#include "run/front_end_host.h"
#include "toolpath/command_queue.h"
#include "toolpath/model/gcode_lines.h"
#include "toolpath/model/scene.h"
#include "toolpath/ncgen.h"

#include <atomic>
#include <functional>
#include <memory>

namespace sparvel {

struct InterpreterSessionContext {
    MachineState& state;
    ConfigurationStore& config;
    FrontEndHost& host;
    EventLog& log;
    Clock& clock;
};

class InterpreterSession {
public:
    explicit InterpreterSession(InterpreterSessionContext context);
    ~InterpreterSession();
    InterpreterSession(const InterpreterSession&) = delete;
    InterpreterSession& operator=(const InterpreterSession&) = delete;

    interp::Canon& canon() { return canon_; }
    interp::Rs274ngc& core() { return core_; }
    NCGenerator& generator() { return generator_; }
    CommandQueue& queue() { return queue_; }
    TGCodeLines& model() { return *model_; }
    Scene& scene() { return scene_; }
    InterpreterFrontEnd& frontEnd() { return *frontEnd_; }
    MachineState& state() { return ctx_.state; }
    ConfigurationStore& config() { return ctx_.config; }
    FrontEndHost& host() { return ctx_.host; }
    EventLog& log() { return ctx_.log; }
    Clock& clock() { return ctx_.clock; }

    // Reads the settings the core takes from the configuration and the
    // program-wide state: the arc radius tolerance and the user variables.
    void loadSettings();
    // The program-wide arc radius tolerance into the core (a value of 0 or
    // less keeps the core's own).
    void applyRadiusTolerance();

    // The board's position in program units, axis by axis (steps over the
    // resolution, single precision), without any origin.
    TNCPosition boardPosition() const;
    // The generator and the toolpath model both continue from where the board
    // reports it stands.
    void synchNCPosition();

    // While an interpreter thread runs, the core's waits for a probe inside a
    // subroutine or a macro give up when `stopRequested` answers true.
    void setStopRequest(std::function<bool()> stopRequested);

    // Told (on the interpreter's thread) after a measured tool length went into
    // the tool table, so that a tool grid on show can follow. Set once, before
    // any interpreter thread starts.
    std::function<void(int32_t slot, double length)> onToolLengthSet;

    // A probe the core has issued and whose result it has not yet taken.
    bool probePending() const;
    // A probe the run side has not yet ended.
    bool probeMoving() const;

private:
    class ModelHost;
    class GeneratorHost;
    class Machine;
    class TorchHeight;
    class Macros;
    class UserVariables;
    class StopAwareClock;

    InterpreterSessionContext ctx_;
    std::unique_ptr<ModelHost> modelHost_;
    std::unique_ptr<GeneratorHost> generatorHost_;
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<TorchHeight> torchHeight_;
    std::unique_ptr<Macros> macros_;
    std::unique_ptr<UserVariables> userVariables_;
    std::unique_ptr<StopAwareClock> coreClock_;
    interp::Canon canon_;
    interp::Rs274ngc core_{canon_};
    CommandQueue queue_;
    NCGenerator generator_;
    Scene scene_;
    std::unique_ptr<TGCodeLines> model_;
    std::unique_ptr<InterpreterFrontEnd> frontEnd_;
};

} // namespace sparvel
