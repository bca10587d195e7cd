/*
 * Wires a PreviewSession together: two host adapters pass the session's public fields and its
 * configuration to the toolpath model and to the command generator, which read them through
 * virtual calls each time they are needed. Members are built in declaration order, so the hosts
 * and the queue exist before the generator that takes them, and the model, made in the constructor
 * body, comes after the scene and the generator it takes. begin() and takeCurrentOffset() restart
 * the model; only begin() also restarts the generator. interpret() calls the program directly
 * unless a pipelined preview is allowed and judged worthwhile.
 */
#include "toolpath/model/preview_session.h"

#include "interpreter/canon.h"
#include "platform/numbers.h"
#include "toolpath/model/toolpath_pipeline.h"

namespace sparvel {

// Copies the eight motion values of each of the kNCAxes axes in the order NCGenSettings' axis
// entry takes them, then the backlash, contouring, arc speed and rotary fields one by one.
NCGenSettings ncGenSettingsFrom(const ConfigSnapshot& c) {
    NCGenSettings s;
    for (int k = 0; k < kNCAxes; ++k) {
        const TAxis& a = c.Axis[static_cast<size_t>(k)];
        s.Axis[k] = {a.resolution, a.MaxVelocity,  a.MinLim,     a.MaxLim,
                     a.Backlash,   a.HomePosition, a.HomeOffset, a.HomeVelocity1};
    }
    s.EnableBacklash = c.EnableBacklash;
    s.Contouring = c.Contouring;
    s.EnableArcVelOpt = c.EnableArcVelOpt;
    s.MaxArcRadius = c.MaxArcRadius;
    s.MinArcVel = c.MinArcVel;
    s.AAxisAlong = c.AAxisAlong, s.BAxisAlong = c.BAxisAlong, s.CAxisAlong = c.CAxisAlong;
    s.AAxisOriginX = c.AAxisOriginX, s.AAxisOriginY = c.AAxisOriginY;
    s.AAxisOriginZ = c.AAxisOriginZ;
    s.BAxisOriginX = c.BAxisOriginX, s.BAxisOriginY = c.BAxisOriginY;
    s.BAxisOriginZ = c.BAxisOriginZ;
    s.CAxisOriginX = c.CAxisOriginX, s.CAxisOriginY = c.CAxisOriginY;
    s.CAxisOriginZ = c.CAxisOriginZ;
    s.AAxisRotation = c.AAxisRotation, s.BAxisRotation = c.BAxisRotation;
    s.CAxisRotation = c.CAxisRotation;
    s.DisableRotationA = c.DisableRotationA, s.DisableRotationB = c.DisableRotationB;
    s.DisableRotationC = c.DisableRotationC;
    return s;
}

class PreviewSession::ModelHost final : public GCodeLinesHost {
public:
    explicit ModelHost(PreviewSession& s) : s_(s) {}
    TInterpreterMode interpreterMode() const override { return s_.interpreterMode(); }
    std::shared_ptr<const ConfigSnapshot> config() const override { return s_.config_; }
    bool saveToSDFile() const override { return s_.sdFile; }
    int32_t StartBlockRow() const override { return s_.startBlockRow; }
    TNCPosition ControllerPosition() const override { return s_.machinePosition; }
    TNCPosition CurrentOffset() const override { return s_.currentOffset; }
    double toolOffsetValue() const override { return s_.toolOffsetMm; }
    double activeFeed() const override { return s_.activeFeedValue; }
    void setToolChangeFlag() override { s_.toolChangeFlag = true; }
    void showInformation(std::string_view text, std::string_view caption) override {
        // Each information box becomes one "caption: text" entry instead of a dialog, for the
        // caller to read after interpreting.
        s_.messages.push_back(std::string(caption) + ": " + std::string(text));
    }

private:
    PreviewSession& s_;
};

class PreviewSession::GeneratorHost final : public NCGenHost {
public:
    explicit GeneratorHost(PreviewSession& s) : s_(s) {}
    // Rebuilt from the snapshot on every call; config_ is never null, since the constructor
    // substitutes a default snapshot.
    NCGenSettings settings() override { return ncGenSettingsFrom(*s_.config_); }
    TInterpreterMode interpreterMode() override { return s_.interpreterMode(); }
    bool saveToSDFile() override { return s_.sdFile; }
    // Converts the machine position (mm and degrees) to steps, using each axis's resolution, with
    // indices 0 to 5 for X, Y, Z, A, B and C.
    TIPosition boardPosition() override {
        const auto& axis = s_.config_->Axis;
        const TNCPosition& m = s_.machinePosition;
        return {toSteps(m.x, axis[0].resolution), toSteps(m.y, axis[1].resolution),
                toSteps(m.z, axis[2].resolution), toSteps(m.a, axis[3].resolution),
                toSteps(m.b, axis[4].resolution), toSteps(m.c, axis[5].resolution)};
    }
    uint8_t boardDirections() override { return 0; }
    TNCPosition controllerPosition() override { return s_.machinePosition; }
    double toolOffsetValue() override { return s_.toolOffsetMm; }
    void countCommand() override { ++s_.commandsCounted; }
    // Adds a whole batch at once; the count is narrowed to int.
    void countCommands(int64_t count) override { s_.commandsCounted += static_cast<int>(count); }
    // A turn-off request for the torch height control has no effect here.
    void setTHCTurnOff() override {}

private:
    PreviewSession& s_;
};

PreviewSession::PreviewSession(interp::Canon& canon, std::shared_ptr<const ConfigSnapshot> config)
    : canon_(canon), config_(config ? std::move(config) : std::make_shared<ConfigSnapshot>()),
      modelHost_(std::make_unique<ModelHost>(*this)),
      generatorHost_(std::make_unique<GeneratorHost>(*this)), generator_(*generatorHost_, queue_) {
    model_ = std::make_unique<TGCodeLines>(&scene_, generator_, *modelHost_, &canon_);
}

PreviewSession::~PreviewSession() = default;

TInterpreterMode PreviewSession::interpreterMode() const {
    return canon_.interpreterMode();
}

// The generator restarts first; a preview (imGraphic) then clears the model with Init, while any
// other mode takes InitMDI, which keeps the toolpath.
void PreviewSession::begin() {
    generator_.InitNCGen();
    if (interpreterMode() == TInterpreterMode::imGraphic)
        model_->Init();
    else
        model_->InitMDI();
}

void PreviewSession::end() {
    model_->EndInterpreter();
}

int32_t PreviewSession::interpret(interp::TorchHeightSink* torchHeight,
                                  const std::function<int32_t()>& program,
                                  const std::function<void()>& restart) {
    // The program runs directly unless pipelining is enabled, the mode is a preview and
    // ToolpathPipeline judges the extra threads worthwhile; restart and torchHeight are used only
    // on the pipelined path.
    if (!pipelined || interpreterMode() != TInterpreterMode::imGraphic ||
        !ToolpathPipeline::worthwhile())
        return program();
    ToolpathPipeline pipeline(*model_);
    return pipeline.run(canon_, torchHeight, program, restart);
}

void PreviewSession::takeCurrentOffset(const TNCPosition& offset) {
    // Set before the re-init, so that the restarted model starts from this origin rather than from
    // the previous one.
    currentOffset = offset;
    if (interpreterMode() == TInterpreterMode::imGraphic)
        model_->Init();
    else
        model_->InitMDI();
}

} // namespace sparvel
