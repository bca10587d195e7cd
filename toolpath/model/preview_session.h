#pragma once
// A toolpath model wired to a command generator and a configuration, without
// the main window: what ngc-trace, the tests and the benchmarks use to build a
// toolpath from a canonical layer. The interpreter mode is the canonical
// layer's; the machine stands at zero with no offsets unless told otherwise.

#include "config/config_snapshot.h"
#include "platform/critical_section.h"
#include "toolpath/command_queue.h"
#include "toolpath/model/gcode_lines.h"
#include "toolpath/model/scene.h"
#include "toolpath/ncgen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sparvel {

namespace interp {
class Canon;
}

// What the command generator reads of the configuration.
NCGenSettings ncGenSettingsFrom(const ConfigSnapshot& config);

class PreviewSession {
public:
    PreviewSession(interp::Canon& canon, std::shared_ptr<const ConfigSnapshot> config);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Before interpreting: the generator and the model start afresh (a preview
    // clears the toolpath; other modes keep it and only take the positions).
    void begin();
    // After interpreting: the held move is routed and the estimate completed.
    void end();
    // Runs `program` (the interpreter, initialised, to the end of the
    // program; its last result), through a ToolpathPipeline where that pays:
    // a preview, `pipelined` and cores to spare. `restart` puts the
    // interpreter back where `program` starts from; `torchHeight` is where
    // the canonical layer's torch height switches go otherwise.
    int32_t interpret(interp::TorchHeightSink* torchHeight, const std::function<int32_t()>& program,
                      const std::function<void()>& restart);
    // The origin in force becomes the current offset and the model starts
    // again from it, before any move: for a caller whose interpreter read its
    // work offsets (from the parameter file) after begin(). Without this the
    // model would place program coordinates under a zero origin.
    void takeCurrentOffset(const TNCPosition& offset);

    TGCodeLines& model() { return *model_; }
    const TGCodeLines& model() const { return *model_; }
    NCGenerator& generator() { return generator_; }
    Scene& scene() { return scene_; }
    // Records queued in imExecute.
    CommandQueue& queue() { return queue_; }
    const ConfigSnapshot& config() const { return *config_; }
    TInterpreterMode interpreterMode() const;

    // The main window's state the model reads.
    int32_t startBlockRow = 0;
    TNCPosition machinePosition; // mm and degrees
    TNCPosition currentOffset;
    double activeFeedValue = 0;
    bool sdFile = false;
    double toolOffsetMm = 0; // ToolOffsetValue, the offset in force on the machine
    // What the model and the generator raised.
    bool toolChangeFlag = false;
    std::vector<std::string> messages; // "caption: text" of each information box
    // Counted on the generator's thread of a preview built on several, away
    // from what the drawing reads at every move (startBlockRow).
    alignas(64) int commandsCounted = 0;
    // Whether interpret() may run a preview on threads of its own.
    alignas(64) bool pipelined = true;

private:
    class ModelHost;
    class GeneratorHost;

    interp::Canon& canon_;
    std::shared_ptr<const ConfigSnapshot> config_;
    std::unique_ptr<ModelHost> modelHost_;
    std::unique_ptr<GeneratorHost> generatorHost_;
    TCriticalSection queueLock_;
    CommandQueue queue_{queueLock_};
    NCGenerator generator_;
    Scene scene_;
    std::unique_ptr<TGCodeLines> model_;
};

} // namespace sparvel
