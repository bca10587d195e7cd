#include "toolpath/ncgen.h"

#include "platform/numbers.h"
#include "toolpath/soft_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sparvel {

namespace {

constexpr int32_t TIPosition::*kStepAxes[kNCAxes] = {
    &TIPosition::x, &TIPosition::y, &TIPosition::z, &TIPosition::a, &TIPosition::b, &TIPosition::c};
} // namespace

TIPosition toIPosition(const TAxisSteps& steps) {
    TIPosition position;
    for (int k = 0; k < kNCAxes; ++k)
        position.*kStepAxes[k] = steps[k];
    return position;
}

TAxisSteps toAxisSteps(const TIPosition& position) {
    TAxisSteps steps;
    for (int k = 0; k < kNCAxes; ++k)
        steps[k] = position.*kStepAxes[k];
    return steps;
}

// ---------------------------------------------------------------------------
// Life cycle and routing

void NCGenerator::InitNCGen() {
    // Counted pieces still unsettled belong to an interpretation that ended
    // without closing: the host has their count, and everything else they
    // would settle is reset here.
    unsentArc_ = false;
    settings_ = host_.settings();
    forgetArcLookups();
    const NCGenSettings& s = settings_;

    path_.setRotationSense({s.AAxisRotation, s.BAxisRotation, s.CAxisRotation, s.DisableRotationA,
                            s.DisableRotationB, s.DisableRotationC});
    const TNCPosition at = host_.controllerPosition();
    path_.InitializePath(at.x, at.y, at.z, at.a, at.b, at.c);
    auto centre = [](double x, double y, double z) {
        return TVector3f{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    };
    path_.InitRotaryParameters(s.AAxisAlong, s.BAxisAlong, s.CAxisAlong,
                               centre(s.AAxisOriginX, s.AAxisOriginY, s.AAxisOriginZ),
                               centre(s.BAxisOriginX, s.BAxisOriginY, s.BAxisOriginZ),
                               centre(s.CAxisOriginX, s.CAxisOriginY, s.CAxisOriginZ));
    path_.PathInitContouring(s.Contouring);

    LastCommand_ = TSparvelCommand{};
    LastCommand_.CMD = TCCommand::cmNone;
    LastCommand_.stop = true;
    LastSaved_ = false;
    CurrAccel_ = 0;

    queue_.create();

    IPosition_ = toAxisSteps(host_.boardPosition());
    IMinPos_ = IPosition_;
    IMaxPos_ = IPosition_;
    beyondStepRange_ = false;
    refusedUntaken_ = false;

    Contouring_ = s.Contouring;
    SkipContouring_ = false;
    ArcCanStop_ = false;
    ForceStop_ = false;
    CurrentSpeed_ = 0;
    // The Z steps start with the offset the machine holds: a preview checks the
    // program against the travel limits as the run will carry it out.
    toolOffset_ = host_.toolOffsetValue();

    const uint8_t directions = host_.boardDirections();
    for (int k = 0; k < kNCAxes; ++k) {
        backlsteps_[k] = toSteps(s.Axis[k].Backlash, s.Axis[k].resolution);
        backldir_[k] = (directions >> k) & 1 ? 1 : -1;
    }
}

void NCGenerator::SynchNCPosition() {
    settleArcs();
    IPosition_ = toAxisSteps(host_.boardPosition());
    // The path analysis measures the next move from here too: from the point
    // before a probe, a move back towards it would look short and run far
    // faster than its feed. The machine is at rest, so no corner is lost.
    std::array<double, kNCAxes> at{};
    for (int k = 0; k < kNCAxes; ++k) {
        const double resolution = settings_.Axis[k].resolution;
        at[k] = resolution != 0 ? IPosition_[k] / resolution : 0.0;
    }
    path_.InitializePath(at[0], at[1], at[2], at[3], at[4], at[5]);
}

bool NCGenerator::CloseNCGen() {
    settleArcs();
    return ClosePath(Contouring_);
}

void NCGenerator::WriteCommand(const TSparvelCommand& record) {
    settleArcs();
    const TInterpreterMode mode = host_.interpreterMode();
    WriteCommand(record, mode,
                 mode != TInterpreterMode::imExecute && sdSink_ != nullptr && host_.saveToSDFile());
}

void NCGenerator::WriteCommand(const TSparvelCommand& record, TInterpreterMode mode, bool sdFile) {
    if (observer_ != nullptr)
        observer_->commandProduced(record);
    if (mode == TInterpreterMode::imExecute) {
        queue_.push(record); // without a queue (no run in hand) the record is dropped
        return;
    }
    host_.countCommand();
    if (sdSink_ != nullptr && sdFile)
        sdSink_->SaveCommandToFile(record);
}

bool NCGenerator::ClosePath(double DirChange) {
    if (LastCommand_.CMD != TCCommand::cmLinearF || LastCommand_.stop)
        return false;
    const TInterpreterMode mode = host_.interpreterMode();
    return ClosePath(DirChange, mode,
                     mode != TInterpreterMode::imExecute && sdSink_ != nullptr &&
                         host_.saveToSDFile());
}

bool NCGenerator::ClosePath(double DirChange, TInterpreterMode mode, bool sdFile) {
    if (LastCommand_.CMD != TCCommand::cmLinearF || LastCommand_.stop)
        return false;
    bool stopped = false;
    if ((DirChange >= Contouring_ || ForceStop_) && !SkipContouring_) {
        LastCommand_.stop = true;
        ForceStop_ = false;
        stopped = true;
    }
    if (!LastSaved_)
        WriteCommand(LastCommand_, mode, sdFile);
    LastSaved_ = true;
    return stopped;
}

void NCGenerator::routeOwn(const TSparvelCommand& record) {
    ClosePath(Contouring_);
    WriteCommand(record);
    LastCommand_ = record;
    LastSaved_ = true;
}

bool NCGenerator::CheckIposLimits() const {
    // A move that was refused for its target still belongs to the program:
    // the program cannot be passed as staying inside the travel limits.
    if (beyondStepRange_)
        return true;
    for (int k = 0; k < kNCAxes; ++k) {
        const auto& axis = settings_.Axis[k];
        // Steps are machine positions, every offset included: the range in
        // units goes through the same test as a preview's.
        const long double resolution = axis.resolution;
        if (leavesSoftLimits(IMinPos_[k] / resolution, IMaxPos_[k] / resolution, axis.MinLim,
                             axis.MaxLim))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Steps and speeds

void NCGenerator::noteStepRangeRefusal() {
    beyondStepRange_ = true;
    refusedUntaken_ = true;
}

bool NCGenerator::stepsFit(int axis, double mm, double zOffset) const {
    if (axis == 2)
        mm += zOffset;
    return tryRoundSingle(mm * settings_.Axis[axis].resolution).has_value();
}

bool NCGenerator::targetFitsStepRange(const TNCPosition& Offset, const TNCPosition& target) const {
    const std::array<double, kNCAxes> values = {
        target.x + Offset.x, target.y + Offset.y, target.z + Offset.z + toolOffset_,
        target.a + Offset.a, target.b + Offset.b, target.c + Offset.c};
    for (int k = 0; k < kNCAxes; ++k)
        if (!fitsStepRange(values[k], settings_.Axis[k].resolution))
            return false;
    return true;
}

std::optional<TAxisSteps> NCGenerator::targetSteps(const TNCPosition& Offset,
                                                   const TNCPosition& target) {
    // A target that is not a number, or beyond the step range, is refused
    // rather than sent as some arbitrary position. Every axis is taken before
    // the one verdict, which keeps the range check free of branches.
    bool inRange = true;
    auto steps = [&](double value, int k) {
        return axisSteps(value, settings_.Axis[k].resolution, inRange);
    };
    const TAxisSteps result{steps(target.x + Offset.x, 0),
                            steps(target.y + Offset.y, 1),
                            steps(target.z + Offset.z + toolOffset_, 2),
                            steps(target.a + Offset.a, 3),
                            steps(target.b + Offset.b, 4),
                            steps(target.c + Offset.c, 5)};
    if (!inRange) {
        noteStepRangeRefusal();
        return std::nullopt;
    }
    return result;
}

void NCGenerator::UpdateLimits(const TAxisSteps& target) {
    for (int k = 0; k < kNCAxes; ++k) {
        if (target[k] > IMaxPos_[k])
            IMaxPos_[k] = target[k];
        if (target[k] < IMinPos_[k])
            IMinPos_[k] = target[k];
    }
}

double NCGenerator::axisSpaceLength(const TAxisSteps& target) const {
    double sum = 0;
    for (int k = 0; k < kNCAxes; ++k) {
        const double resolution = settings_.Axis[k].resolution;
        if (resolution == 0)
            continue;
        const double units = (static_cast<double>(target[k]) - IPosition_[k]) / resolution;
        sum += units * units;
    }
    return std::sqrt(sum);
}

bool NCGenerator::speedsComputed() const {
    return speedsComputed(host_.interpreterMode(), host_.saveToSDFile());
}

bool NCGenerator::speedsComputed(TInterpreterMode mode, bool sdFile) {
    return mode == TInterpreterMode::imExecute || sdFile;
}

int32_t NCGenerator::CalculatexyzabcSpeed(const TAxisSteps& target, double velocity,
                                          double distance, bool& shouldstop, int32_t lr) {
    const auto d = TakeUpBacklash(target, lr);

    int mainAxis = 0;
    int64_t largest = -1;
    double slowest = 0; // seconds the slowest axis needs at its maximum speed
    for (int k = 0; k < kNCAxes; ++k) {
        const int64_t m = std::llabs(d[k]);
        if (m > largest) {
            largest = m;
            mainAxis = k;
        }
        if (m != 0) {
            const auto& axis = settings_.Axis[k];
            const double t = static_cast<double>(m) / (axis.MaxVelocity / 60.0 * axis.resolution);
            if (t > slowest)
                slowest = t;
        }
    }
    const double E = static_cast<double>(largest);
    // Main-axis speed at which no axis exceeds its own maximum.
    const double G = static_cast<double>(std::llabs(d[mainAxis])) / slowest;

    if (velocity > 0) {
        const double H = distance / (velocity / 60.0); // seconds at the programmed feed
        if (H > 0) {
            const int32_t result = roundSingle(E / H);
            return result > G ? roundSingle(G) : result;
        }
    }
    shouldstop = true;
    return roundSingle(G);
}

std::array<int64_t, kNCAxes> NCGenerator::TakeUpBacklash(const TAxisSteps& target, int32_t lr) {
    std::array<int64_t, kNCAxes> d{};
    for (int k = 0; k < kNCAxes; ++k)
        d[k] = static_cast<int64_t>(target[k]) - IPosition_[k];
    CheckBacklash(d, lr);
    return d;
}

bool NCGenerator::takesUpBacklash() const {
    return settings_.EnableBacklash &&
           std::any_of(backlsteps_.begin(), backlsteps_.end(), [](int32_t s) { return s >= 1; });
}

void NCGenerator::CheckBacklash(const std::array<int64_t, kNCAxes>& d, int32_t lr) {
    if (!settings_.EnableBacklash)
        return;
    TSparvelCommand backlashcommand;
    TAxisSteps distance{};
    bool reversed = false;
    for (int k = 0; k < kNCAxes; ++k) {
        if (backlsteps_[k] < 1 || std::llabs(d[k]) < 1)
            continue;
        const int32_t sign = d[k] > 0 ? 1 : -1;
        if (sign != backldir_[k]) {
            backldir_[k] = sign;
            distance[k] = sign * backlsteps_[k];
            reversed = true;
        }
    }
    if (!reversed)
        return;

    // The take-up runs at the maximum speed of the axis that travels furthest;
    // a negative take-up counts by its size, not its sign.
    int mainAxis = 0;
    for (int k = 1; k < kNCAxes; ++k)
        if (std::abs(distance[k]) > std::abs(distance[mainAxis]))
            mainAxis = k;
    const auto& axis = settings_.Axis[mainAxis];
    backlashcommand.CMD = TCCommand::cmBacklashMove;
    backlashcommand.speed = roundSingle(axis.MaxVelocity / 60.0 * axis.resolution);
    backlashcommand.lref = lr;
    setTarget(backlashcommand, distance);

    // The take-up always follows a stop: never glide into a reversal.
    const bool skip = SkipContouring_;
    SkipContouring_ = false;
    ClosePath(Contouring_);
    SkipContouring_ = skip;
    WriteCommand(backlashcommand);
}

// ---------------------------------------------------------------------------
// Moves

bool NCGenerator::AddLinearFeed(const TNCPosition& Offset, const TNCPosition& target, double speed,
                                bool stop, int32_t lref) {
    settleArcs();
    // Asked once: an arc sends dozens of these moves for every line.
    const TInterpreterMode mode = host_.interpreterMode();
    const bool sdFile = host_.saveToSDFile();
    const auto steps = targetSteps(Offset, target);
    if (!steps || CheckNoMove(*steps))
        return false;
    TSparvelCommand NewCommand = makeRecord(TCCommand::cmLinearF, lref);
    NewCommand.AxisFlags = 0;
    setTarget(NewCommand, *steps);
    UpdateLimits(*steps);
    NewCommand.stop = stop;

    bool result = path_.AddPosition(target.x + Offset.x, target.y + Offset.y, target.z + Offset.z,
                                    target.a + Offset.a, target.b + Offset.b, target.c + Offset.c);
    if (speedsComputed(mode, sdFile)) {
        // A move that turns an axis but has no length on the workpiece (a
        // rotary axis left out of the analysis, or the tool on the rotation
        // axis) is timed by its length in axis space, so the feed still holds.
        double distance = path_.LastDistance();
        if (!(distance > 0))
            distance = axisSpaceLength(*steps);
        bool mustStop = false;
        NewCommand.speed = CalculatexyzabcSpeed(*steps, speed, distance, mustStop, lref);
        if (mustStop) {
            NewCommand.stop = true;
            result = true;
        }
    } else if (takesUpBacklash()) {
        // The run sends a take-up before each reversal: the preview counts it
        // too, or the progress of the run would reach its end early.
        TakeUpBacklash(*steps, lref);
    }
    if (ArcCanStop_) {
        if (std::fabs(CurrentSpeed_ - speed) > 0.05 * speed)
            ForceStop_ = true;
        ArcCanStop_ = false;
    }
    CurrentSpeed_ = speed;

    ClosePath(result ? Contouring_ : 0, mode, sdFile);
    if (NewCommand.stop)
        WriteCommand(NewCommand, mode, sdFile);
    IPosition_ = *steps;
    LastCommand_ = NewCommand;
    LastSaved_ = false;
    return result;
}

void NCGenerator::AddTraverse(const TNCPosition& Offset, const TNCPosition& target, int32_t lref,
                              uint8_t axisflags) {
    settleArcs();
    const auto steps = targetSteps(Offset, target);
    if (!steps || CheckNoMove(*steps))
        return;
    TSparvelCommand NewCommand = makeRecord(TCCommand::cmLinearT, lref);
    NewCommand.AxisFlags = axisflags;
    setTarget(NewCommand, *steps);
    UpdateLimits(*steps);
    NewCommand.stop = true;
    path_.AddPosition(target.x + Offset.x, target.y + Offset.y, target.z + Offset.z,
                      target.a + Offset.a, target.b + Offset.b, target.c + Offset.c);
    if (speedsComputed()) {
        bool mustStop = false;
        NewCommand.speed = CalculatexyzabcSpeed(*steps, -1, path_.LastDistance(), mustStop, lref);
    } else if (takesUpBacklash()) {
        TakeUpBacklash(*steps, lref);
    }
    ClosePath(Contouring_);
    IPosition_ = *steps;
    WriteCommand(NewCommand);
    LastCommand_ = NewCommand;
    LastSaved_ = true;
}

bool NCGenerator::AddProbeCmd(const TNCPosition& Offset, double x, double y, double z, double a,
                              double distance, double feed, int32_t lr) {
    settleArcs();
    TNCPosition target;
    target.x = x;
    target.y = y;
    target.z = z;
    target.a = a;
    TNCPosition probeOffset = Offset;
    probeOffset.b = probeOffset.c = 0;
    // The programmed point is the tool's tip, as for any move: the machine
    // goes there with the tool length offset in force, and the probed
    // position, which has the offset taken off, is read in the same terms.
    auto steps = targetSteps(probeOffset, target);
    if (!steps)
        return false;
    // B and C do not take part in a probe: they stay where the machine is.
    (*steps)[4] = IPosition_[4];
    (*steps)[5] = IPosition_[5];
    // A probe with nowhere to go would be timed as 0/0: refuse it.
    if (CheckNoMove(*steps))
        return false;
    // A length the caller could not give is taken in axis space, so that the
    // probe still moves at its feed and never at the axes' full speed.
    if (!(distance > 0) || !std::isfinite(distance))
        distance = axisSpaceLength(*steps);

    TSparvelCommand NewCommand = makeRecord(TCCommand::cmProbe, lr);
    setTarget(NewCommand, *steps);
    bool mustStop = false;
    NewCommand.speed = CalculatexyzabcSpeed(*steps, feed, distance, mustStop, lr);
    routeOwn(NewCommand);
    return true;
}

void NCGenerator::AddFeed(double feed, double oldfeed, int32_t) {
    settleArcs();
    if (std::fabs(feed - oldfeed) > std::fabs(feed * 0.05) && ClosePath(Contouring_))
        LastCommand_.CMD = TCCommand::cmFeed;
}

void NCGenerator::NCAddDoHome(uint8_t axisBits, uint8_t directionBits, int32_t speed, int32_t ratio,
                              int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmHome, lref);
    record.bits = axisBits;
    record.probedir = directionBits;
    record.speed = speed;
    record.maxis = static_cast<uint8_t>(ratio);
    routeOwn(record);
    for (int k = 0; k < kNCAxes; ++k) {
        if (((axisBits >> k) & 1) == 0)
            continue;
        const auto& axis = settings_.Axis[k];
        // Without a move off the switch the axis rests at the home position.
        const double position = axis.HomeVelocity1 == 0 ? axis.HomePosition : axis.HomeOffset;
        IPosition_[k] = toSteps(position, axis.resolution);
    }
}

// ---------------------------------------------------------------------------
// Machine functions

void NCGenerator::addOutput(TCCommand code, uint8_t bits, uint8_t mask, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(code, lref);
    record.bits = bits;
    record.mask = mask;
    routeOwn(record);
}

void NCGenerator::AddSpindleSpeed(float speed, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmSetSpindleSpeed, lref);
    record.speed = roundSingle(speed);
    routeOwn(record);
}

void NCGenerator::AddPause(int32_t lref) {
    settleArcs();
    routeOwn(makeRecord(TCCommand::cmPauseProg, lref));
}

void NCGenerator::AddDelay(double delaySeconds, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmDelay, lref);
    record.speed = roundSingle(delaySeconds * 1000.0);
    routeOwn(record);
}

void NCGenerator::AddToolSelect(int32_t tool, int32_t lr) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmToolSel, lr);
    record.toolID = tool;
    routeOwn(record);
}

void NCGenerator::AddToolChange(int32_t toolId, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmToolChange, lref);
    record.toolID = toolId;
    routeOwn(record);
}

void NCGenerator::EndToolChange(int32_t toolId, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmEndToolChange, lref);
    record.toolID = toolId;
    routeOwn(record);
}

void NCGenerator::UseToolOffset(double offsetMm, int32_t lref) {
    settleArcs();
    toolOffset_ = offsetMm;
    // Only a run hands the offset on; a preview, a check or a card file has no
    // machine to tell. The run thread waits for the board to come to rest at
    // the record, so the move before it ends there.
    if (host_.interpreterMode() != TInterpreterMode::imExecute)
        return;
    TSparvelCommand record = makeRecord(TCCommand::cmUseToolOffset, lref);
    record.toolOffset = offsetMm;
    routeOwn(record);
}

void NCGenerator::AddInternalCommand(TInternalCMD cmd, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmInternalCMD, lref);
    record.ICmd = cmd;
    routeOwn(record);
}

void NCGenerator::AddSetOrigin(const TNCPosition& Origin, int32_t cosys, int32_t lr) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmSetOrigin, lr);
    record.Origin = Origin;
    record.CoSys = cosys;
    CurrOrigin_ = Origin;
    routeOwn(record);
}

void NCGenerator::AddEnableTHC(bool enabled, int32_t lref) {
    settleArcs();
    TSparvelCommand record = makeRecord(TCCommand::cmEnableTHC, lref);
    record.bits = enabled ? 1 : 0;
    routeOwn(record);
    // The run's interpreter waits for the torch to settle before reading on.
    if (!enabled && host_.interpreterMode() == TInterpreterMode::imExecute)
        host_.setTHCTurnOff();
}

} // namespace sparvel
