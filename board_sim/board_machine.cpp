/*
 * Simulates the board's motion controller in fixed 1 ms ticks. Commands queued from the link or
 * fed from a card program wait in a buffer and start one at a time as a Running entry, which is
 * stepped each tick until it is done; jogs, scans and coasting motion are stepped beside it. The
 * halt state and the hold flag gate everything: a halt clears the buffer and drops all activity,
 * while a hold brakes motion to rest without dropping it. Inputs are sampled at the start of each
 * tick, and a soft limit hit during the tick becomes a limit halt at its end.
 */
#include "board_sim/board_machine.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace sparvel::board {

namespace {

// Simulation step: motion, inputs and limits are looked at once a millisecond.
constexpr double kTickMs = 1.0;
constexpr size_t kMaxPendingEvents = 1024;
// How far beyond its soft limit a home switch sits, in millimetres (or degrees).
constexpr double kSwitchMarginUnits = 2.0;

// Converts integer step targets into the floating-point axis vector the motion code works in.
AxisVector toAxes(const StepVector& steps) {
    AxisVector v;
    for (int i = 0; i < 6; ++i)
        v[i] = steps[i];
    return v;
}

// The usual overload-set helper for std::visit: each lambda handles one alternative of the
// variant.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

BoardMachine::BoardMachine(BoardOptions options)
    : capacity_(std::max<size_t>(1, options.bufferCapacity)), config_(options.flash) {
    setVersion(options.version);
    placeSwitches();
    // A gently waved plate, so that probing and scanning find something
    // wherever the operator tries; its height follows Z's travel (surfaceBase).
    surface_ = [](double xMm, double yMm) {
        // The height varies by up to ±2 mm around surfaceBase and repeats about every 126 mm
        // (2π·20) along X and along Y.
        return 2.0 * std::sin(xMm / 20.0) * std::cos(yMm / 20.0);
    };
}

double BoardMachine::surfaceBase() const {
    if (!surfaceFollowsTravel_)
        return 0;
    // 50 mm below the power-on height, or a quarter of the way up a Z travel
    // that does not reach that far down: never below the soft limit, where a
    // probe could not go (see surfaceContact for a plate above the power-on
    // height).
    const TConfigData& c = config();
    double base = -50.0;
    // Only a real Z travel and a positive resolution let that travel shift the base.
    if (c.MaxLimits[2] > c.MinLimits[2] && c.AxisResolution[2] > 0) {
        const double low = c.MinLimits[2] / double(c.AxisResolution[2]);
        const double high = c.MaxLimits[2] / double(c.AxisResolution[2]);
        // With Z limits of -1000..1000 mm, the default of -50 mm stays. With limits of 0..200 mm,
        // -50 lies below low + 5, so the base becomes 0 + 200/4 = 50 mm.
        if (base < low + 5.0 || base > high - 5.0)
            base = low + (high - low) / 4;
    }
    return base;
}

void BoardMachine::storeConfig(const TConfigData& config, bool inFlash) {
    config_.store(config, inFlash);
    // Switches follow each new configuration unless setHomeSwitches placed them by hand; that
    // choice then holds for every later store.
    if (!switchesPlacedByHand_)
        placeSwitches();
}

void BoardMachine::placeSwitches() {
    // The machine is built to its configuration: each home switch sits a little
    // beyond its soft limit, so that the travel between the limits never
    // reaches a switch and homing finds one just outside it.
    const TConfigData& c = config();
    for (int i = 0; i < 6; ++i) {
        const double perUnit = c.AxisResolution[i] > 0 ? c.AxisResolution[i] : 100.0;
        if (c.MaxLimits[i] > c.MinLimits[i]) {
            const double margin = kSwitchMarginUnits * perUnit;
            // Switch positions are physical, which is why frameOffset_ is added. With limits of
            // ±100000 steps at 100 steps per unit, the switches sit at -100200 and 100200.
            switchLow_[i] = c.MinLimits[i] - margin + frameOffset_[i];
            switchHigh_[i] = c.MaxLimits[i] + margin + frameOffset_[i];
        } else {
            // Axes without limits get switches at ±360 units of travel.
            switchLow_[i] = -360.0 * perUnit;
            switchHigh_[i] = 360.0 * perUnit;
        }
    }
}

void BoardMachine::setVersion(std::string fourChars) {
    // Pads a short version on the right with '0' or cuts a long one to four characters: "12"
    // becomes "1200".
    fourChars.resize(4, '0');
    version_ = std::move(fourChars);
}

void BoardMachine::setHomeSwitches(int axis, double lowSteps, double highSteps) {
    switchesPlacedByHand_ = true;
    // at() throws std::out_of_range for an axis outside 0..5.
    switchLow_.at(axis) = lowSteps;
    switchHigh_.at(axis) = highSteps;
}

// ---------------------------------------------------------------------------
// State and readings

TControllerStatus BoardMachine::state() const {
    using enum TControllerStatus;
    // A halt outranks everything else. After it, the state is decided by a hold, then a card
    // program, a jog, a scan and the running command, in that order.
    switch (halt_) {
    case Halt::Stop:
        return csStop;
    case Halt::StopPause:
        return csStopPause;
    case Halt::Limit:
        return csLimit;
    case Halt::None:
        break;
    }
    if (hold_)
        return moving() ? csPausing : csPause;
    if (cardProgram_)
        return csExecuteSD;
    if (jog_)
        return csJogging;
    if (scan_)
        return csScanning;
    if (current_) {
        if (std::holds_alternative<HomeRun>(current_->run))
            return csHoming;
        if (std::holds_alternative<DelayRun>(current_->run))
            return csWaitTime;
        if (std::holds_alternative<WaitInputRun>(current_->run))
            return csWaitInput;
        return csExecute;
    }
    // Commands that are waiting while none is running still report as executing.
    return buffer_.empty() ? csIdle : csExecute;
}

bool BoardMachine::moving() const {
    if (coasting_ && !coasting_->atRest())
        return true;
    if (jog_ && !jog_->motion.atRest())
        return true;
    if (scan_ && scan_->motion && !scan_->motion->atRest())
        return true;
    if (!current_)
        return false;
    // A homing run counts as moving while any axis runner has speed; delays, waits and commands
    // that finished at once never count.
    return std::visit(Overloaded{
                          [](const MoveRun& r) { return !r.motion.atRest(); },
                          [](const ProbeRun& r) { return !r.motion.atRest(); },
                          [](const HomeRun& r) {
                              return std::any_of(
                                  r.axes.begin(), r.axes.end(),
                                  [](const HomeAxis& a) { return a.runner.velocity != 0; });
                          },
                          [](const auto&) { return false; },
                      },
                      current_->run);
}

BoardStatus BoardMachine::status() const {
    BoardStatus s;
    for (int i = 0; i < 6; ++i)
        s.position[i] = roundToInt32(pos_[i]);
    // Clamped to 0xFFFF, the width of the reported field.
    s.commandsInBuffer = static_cast<uint16_t>(std::min<size_t>(commandsInBuffer(), 0xFFFF));
    s.state = state();
    s.override = override_;
    s.outputs = outputs_;
    s.inputs = inputs_;
    s.directions = directions_;
    s.analogOutput = analogOutput_;
    s.thc = thc_ ? 1 : 0;
    return s;
}

uint8_t BoardMachine::takeEvent() {
    if (events_.empty())
        return EV_NO_EVENT;
    uint8_t e = events_.front();
    events_.pop_front();
    return e;
}

void BoardMachine::pushEvent(uint8_t event) {
    // Once 1024 events are waiting, the oldest is dropped, so a queue that is never read stays
    // bounded.
    if (events_.size() >= kMaxPendingEvents)
        events_.pop_front();
    events_.push_back(event);
}

ScanBlock BoardMachine::takeScanBlock() {
    // With no block waiting, a block whose every slot holds kEmptyScanSlot is returned.
    if (scanBlocks_.empty()) {
        ScanBlock empty;
        empty.fill({kEmptyScanSlot, kEmptyScanSlot, kEmptyScanSlot});
        return empty;
    }
    ScanBlock b = scanBlocks_.front();
    scanBlocks_.pop_front();
    return b;
}

uint8_t BoardMachine::controlInputs() const {
    // The probe bit is also set while the tool touches the surface. XOR with CtrlInDir then flips
    // every bit set there, so such an input reports inverted.
    uint8_t active = ctrlActive_ | (surfaceContact() ? kCtrlProbe : 0);
    return active ^ config().CtrlInDir;
}

uint8_t BoardMachine::homeInputs() const {
    return homeActiveBits() ^ config().HomeInDir;
}

bool BoardMachine::homeSwitchReached(int axis) const {
    // The counter is shifted by frameOffset_ to compare it with the physical switch positions. A
    // pair whose low switch is not below its high switch never reports.
    double physical = pos_[axis] + frameOffset_[axis];
    return switchLow_[axis] < switchHigh_[axis] &&
           (physical <= switchLow_[axis] || physical >= switchHigh_[axis]);
}

uint8_t BoardMachine::homeActiveBits() const {
    // Bits forced from outside are combined with the switches the axes reach by position.
    uint8_t bits = homeForced_;
    for (int i = 0; i < 6; ++i)
        if (homeSwitchReached(i))
            bits |= kHomeBit[i];
    return bits;
}

// Contact means Z is at or below the surface height at the current X and Y, with millimetres
// converted to steps by each axis's resolution; a resolution that is not positive counts as 1.
bool BoardMachine::surfaceContact() const {
    if (!surface_)
        return false;
    auto res = [&](int i) {
        float r = config().AxisResolution[i];
        return r > 0 ? double(r) : 1.0;
    };
    const double xMm = pos_[0] / res(0);
    const double yMm = pos_[1] / res(1);
    const double base = surfaceBase();
    // A plate raised above the power-on height is a block on the table beside
    // the power-on position (from 10 mm on in X and Y), never around the tool
    // standing there.
    if (base > 0 && (xMm < 10.0 || yMm < 10.0))
        return false;
    double heightMm = surface_(xMm, yMm) + base;
    // A NaN height counts as no contact.
    return !std::isnan(heightMm) && pos_[2] <= heightMm * res(2);
}

bool BoardMachine::probeActive() const {
    return (ctrlActive_ & kCtrlProbe) || surfaceContact();
}

AxisCaps BoardMachine::caps() const {
    AxisCaps c;
    for (int i = 0; i < 6; ++i) {
        c.maxSpeed[i] = config().MaxSpeed[i];
        c.maxAccel[i] = config().MaxAccel[i];
    }
    return c;
}

double BoardMachine::speedScale() const {
    // The override is a percentage: 100 gives full speed and 50 gives half.
    return override_ / 100.0;
}

// ---------------------------------------------------------------------------
// Queued commands

std::optional<AxisVector> BoardMachine::plannedEnd() const {
    // Where the machine will stand once everything queued is done. The newest move or set-position
    // in the buffer decides, and a home or probe makes the end unknown. With nothing decisive
    // buffered, a jog or scan makes it unknown, and otherwise the running command or the present
    // position decides.
    for (auto it = buffer_.rbegin(); it != buffer_.rend(); ++it) {
        if (auto* m = std::get_if<MoveCommand>(&*it))
            return toAxes(m->target);
        if (auto* p = std::get_if<SetPositionCommand>(&*it))
            return toAxes(p->position);
        if (std::holds_alternative<HomeCommand>(*it) || std::holds_alternative<ProbeCommand>(*it))
            return std::nullopt;
    }
    if (jog_ || scan_)
        return std::nullopt;
    if (current_) {
        // A backlash move (countsPosition false) does not change where the counters end up, so it
        // falls through to the present position.
        if (auto* m = std::get_if<MoveRun>(&current_->run); m && m->countsPosition)
            return m->motion.target();
        if (std::holds_alternative<HomeRun>(current_->run) ||
            std::holds_alternative<ProbeRun>(current_->run))
            return std::nullopt;
    }
    return pos_;
}

Acceptance BoardMachine::queue(const BoardCommand& command) {
    // A card program owns the buffer while it runs.
    if (halt_ != Halt::None || cardProgram_ || commandsInBuffer() >= capacity_)
        return Acceptance::BufferFull;
    if (auto* m = std::get_if<MoveCommand>(&command)) {
        if (m->speed <= 0)
            return Acceptance::NullMove;
        // A move to where the machine will already stand is refused as NullMove. The planned end
        // is compared after roundToInt32 against the integer target on all six axes.
        if (auto end = plannedEnd()) {
            bool same = true;
            for (int i = 0; i < 6; ++i)
                same = same && roundToInt32((*end)[i]) == m->target[i];
            if (same)
                return Acceptance::NullMove;
        }
    }
    if (auto* b = std::get_if<BacklashCommand>(&command)) {
        bool none =
            std::all_of(b->distance.begin(), b->distance.end(), [](int32_t d) { return d == 0; });
        if (none || b->speed <= 0)
            return Acceptance::NullMove;
    }
    buffer_.push_back(command);
    // Queuing starts the command at once when nothing else is running.
    startNextCommands();
    return Acceptance::Accepted;
}

bool BoardMachine::nextIsMove() const {
    return !hold_ && !buffer_.empty() && std::holds_alternative<MoveCommand>(buffer_.front());
}

// Feeds the card program into the buffer, then starts buffered commands one by one. A command
// whose start returns false has already finished (outputs, origin, tool and the like), so the next
// one starts in the same call.
void BoardMachine::startNextCommands() {
    for (;;) {
        const bool cardReading = feedCardProgram();
        while (!current_ && !hold_ && !jog_ && !scan_ && halt_ == Halt::None && !buffer_.empty()) {
            current_.emplace(Running{buffer_.front(), std::monostate{}});
            buffer_.pop_front();
            if (!start(*current_))
                current_.reset();
        }
        // Commands that finish at once may have emptied the buffer: take more.
        if (!cardProgram_ || cardProgramFed_ || cardReading || current_ || !buffer_.empty() ||
            hold_ || halt_ != Halt::None)
            break;
    }
    // A fully fed card program ends once its last command has run and the buffer is empty, which
    // returns the state to idle.
    if (cardProgram_ && cardProgramFed_ && !current_ && buffer_.empty())
        cardProgram_.reset();
}

bool BoardMachine::feedCardProgram() {
    // Fills the buffer up to capacity. When the program reports it is still reading, this returns
    // true, so the caller's loop does not spin waiting for it.
    while (cardProgram_ && !cardProgramFed_ && halt_ == Halt::None &&
           commandsInBuffer() < capacity_) {
        CardProgram::Step step = cardProgram_->next();
        if (auto* c = std::get_if<BoardCommand>(&step)) {
            buffer_.push_back(*c);
        } else if (std::holds_alternative<CardProgram::End>(step)) {
            cardProgramFed_ = true;
        } else if (std::holds_alternative<CardProgram::Reading>(step)) {
            return true; // the card reads on at the next tick
        } else {
            // An unreadable record: running on could do anything, so stop here.
            halt(Halt::Stop, true);
        }
    }
    return false;
}

bool BoardMachine::startCardProgram(CardProgram program) {
    // Only an idle machine accepts a card program; from then on queue refuses link commands until
    // the program ends.
    if (state() != TControllerStatus::csIdle)
        return false;
    cardProgram_.emplace(std::move(program));
    cardProgramFed_ = false;
    startNextCommands();
    return true;
}

bool BoardMachine::start(Running& running) {
    // The previous move's end speed is used once: it is cleared here, so only the command started
    // right after that move can carry it on.
    double carried = carrySpeed_;
    carrySpeed_ = 0;
    return std::visit(
        Overloaded{
            [&](const MoveCommand& m) {
                AxisVector target = toAxes(m.target);
                for (int i = 0; i < 6; ++i)
                    if (m.keepAxes & (1 << i))
                        target[i] = pos_[i];
                LinearMotion motion(pos_, target, m.speed, m.endSpeed, caps(), carried,
                                    accelLimit_);
                // A move with nothing to travel finishes at start and is dropped.
                if (motion.finished())
                    return false;
                running.run = MoveRun{motion, true};
                return true;
            },
            [&](const BacklashCommand& b) {
                AxisVector target = pos_;
                for (int i = 0; i < 6; ++i)
                    target[i] += b.distance[i];
                // Marked as not counting position: stepCurrent then only records directions and
                // never changes pos_, so the motors turn while the counters stay.
                running.run =
                    MoveRun{LinearMotion(pos_, target, b.speed, 0, caps(), 0, accelLimit_), false};
                return true;
            },
            [&](const DelayCommand& d) {
                if (d.ms <= 0)
                    return false;
                running.run = DelayRun{double(d.ms)};
                return true;
            },
            [&](const OutputsCommand& o) {
                // Only the bits set in mask change: outputs 0b1010, bits 0b0101 and mask 0b0011
                // give 0b1001.
                outputs_ = static_cast<uint8_t>((outputs_ & ~o.mask) | (o.bits & o.mask));
                return false;
            },
            [&](const AnalogOutputCommand& a) {
                analogOutput_ = a.value;
                return false;
            },
            [&](const ToolCommand& t) {
                tool_ = t.tool;
                return false;
            },
            [&](const WaitInputCommand& w) {
                // An input that already matches finishes the wait at once.
                if ((inputs_ & w.mask) == (w.bits & w.mask))
                    return false;
                running.run = WaitInputRun{};
                return true;
            },
            [&](const ProgramPauseCommand&) {
                // hold_ keeps any further command from starting until restart clears it.
                hold_ = true;
                return false;
            },
            [&](const ProbeCommand& p) {
                // The previous result is cleared, so a probe that never trips leaves no valid
                // result.
                probe_.valid = false;
                AxisVector target = pos_;
                // Only X, Y and Z are driven; the other axes keep their positions.
                target[0] = p.x;
                target[1] = p.y;
                target[2] = p.z;
                running.run = ProbeRun{
                    LinearMotion(pos_, target, p.speed, 0, caps(), 0, accelLimit_), p.direction};
                return true;
            },
            [&](const OriginCommand& o) {
                for (int i = 0; i < 6; ++i)
                    if (!(o.keepAxes & (1 << i)))
                        origin_[i] = o.origin[i];
                return false;
            },
            [&](const TorchHeightCommand& t) {
                thc_ = t.on != 0;
                return false;
            },
            [&](const HomeCommand& h) {
                auto run = planHoming(h);
                if (!run)
                    return false;
                running.run = std::move(*run);
                return true;
            },
            [&](const AccelerationCommand& a) {
                // A negative value is treated as 0.
                accelLimit_ = std::max(a.stepsPerS2, 0);
                return false;
            },
            [&](const SetPositionCommand& p) {
                for (int i = 0; i < 6; ++i)
                    setPositionCounter(i, p.position[i]);
                return false;
            },
        },
        running.command);
}

void BoardMachine::setPositionCounter(int axis, double value) {
    // The machine does not move: only the counter's relation to it changes.
    frameOffset_[axis] += pos_[axis] - value;
    pos_[axis] = value;
}

void BoardMachine::stepCurrent(double dtS) {
    bool done = std::visit(Overloaded{
                               [&](MoveRun& r) {
                                   AxisVector from = r.motion.position();
                                   r.motion.step(dtS, speedScale(), hold_, nextIsMove());
                                   if (r.countsPosition)
                                       moveTo(r.motion.position());
                                   else
                                       noteDirections(from, r.motion.position());
                                   if (!r.motion.finished())
                                       return false;
                                   // Only a counting move passes its final speed on to the next
                                   // command.
                                   carrySpeed_ = r.countsPosition ? r.motion.speed() : 0;
                                   return true;
                               },
                               [&](DelayRun& r) {
                                   if (!hold_)
                                       r.leftMs -= dtS * 1000.0;
                                   return r.leftMs <= 0;
                               },
                               [&](WaitInputRun&) {
                                   // current_->command still holds the WaitInputCommand this run
                                   // came from.
                                   const auto& w = std::get<WaitInputCommand>(current_->command);
                                   return !hold_ && (inputs_ & w.mask) == (w.bits & w.mask);
                               },
                               [&](ProbeRun& r) { return stepProbe(r, dtS); },
                               [&](HomeRun& r) { return stepHoming(r, dtS); },
                               [](std::monostate&) { return true; },
                           },
                           current_->run);
    if (done)
        current_.reset();
}

// Checks for a trip both before and after the step, so a contact present at the start is recorded
// without moving. After a trip the motion is held so that it brakes. The probe ends once the
// motion reaches its target, or once it stands after a trip.
bool BoardMachine::stepProbe(ProbeRun& run, double dtS) {
    // Direction 0 trips on touch; any other value trips when contact is lost.
    auto tripped = [&] { return run.direction == 0 ? probeActive() : !probeActive(); };
    auto record = [&] {
        run.tripped = true;
        // Records only X, Y and Z, as they stand at the moment of the trip, not where braking
        // ends.
        for (int i = 0; i < 3; ++i)
            probe_.position[i] = roundToInt32(pos_[i]);
        probe_.valid = true;
    };
    if (!run.tripped && tripped())
        record();
    run.motion.step(dtS, speedScale(), hold_ || run.tripped, false);
    moveTo(run.motion.position());
    if (!run.tripped && tripped())
        record();
    return run.motion.finished() || (run.tripped && run.motion.atRest());
}

// ---------------------------------------------------------------------------
// Motion bookkeeping

void BoardMachine::noteDirections(const AxisVector& from, const AxisVector& to) {
    for (int i = 0; i < 6; ++i) {
        uint8_t bit = static_cast<uint8_t>(1 << i);
        // An axis that does not move keeps its last direction bit.
        if (to[i] > from[i])
            directions_ |= bit;
        else if (to[i] < from[i])
            directions_ &= static_cast<uint8_t>(~bit);
    }
}

void BoardMachine::moveTo(const AxisVector& next, bool softLimits) {
    AxisVector to = next;
    if (softLimits) {
        const TConfigData& c = config();
        for (int i = 0; i < 6; ++i) {
            // Axes whose limits are equal or inverted are never clamped.
            if (c.MaxLimits[i] <= c.MinLimits[i])
                continue;
            // Only motion outwards trips: an axis standing beyond a limit (after a
            // new position was set) may still come back inside.
            if (to[i] > c.MaxLimits[i] && to[i] > pos_[i]) {
                // The axis is clamped to the limit, or kept where it stands if it is already
                // beyond it. The limit halt itself waits for the end of the tick.
                to[i] = std::max(pos_[i], double(c.MaxLimits[i]));
                limitPending_ = true;
            } else if (to[i] < c.MinLimits[i] && to[i] < pos_[i]) {
                to[i] = std::min(pos_[i], double(c.MinLimits[i]));
                limitPending_ = true;
            }
        }
    }
    noteDirections(pos_, to);
    pos_ = to;
}

// ---------------------------------------------------------------------------
// Immediate commands

void BoardMachine::halt(Halt kind, bool coast) {
    // A limit replaces any earlier halt; other kinds do not overwrite a halt already in place.
    if (kind == Halt::Limit || halt_ == Halt::None)
        halt_ = kind;
    dropActivities(coast);
    buffer_.clear();
    hold_ = false;
    // Spindle and coolant never keep running on a stopped machine.
    outputs_ &= static_cast<uint8_t>(~config().SpindleBits);
}

// Picks one motion to coast on. A scan's motion takes precedence over a jog's, and a jog's over
// the running command's; a backlash move is never coasted. With coast false, any motion already
// coasting is cut as well, so the axes stop dead.
void BoardMachine::dropActivities(bool coast) {
    std::optional<LinearMotion> motion;
    if (current_) {
        if (auto* m = std::get_if<MoveRun>(&current_->run); m && m->countsPosition)
            motion = m->motion;
        else if (auto* p = std::get_if<ProbeRun>(&current_->run))
            motion = p->motion;
    }
    if (jog_)
        motion = jog_->motion;
    if (scan_ && scan_->motion)
        motion = scan_->motion;
    current_.reset();
    jog_.reset();
    scan_.reset();
    cardProgram_.reset();
    carrySpeed_ = 0;
    // Coasting lets a halted machine brake to rest over the next ticks instead of stopping in one.
    if (coast && motion && !motion->finished() && !motion->atRest())
        coasting_ = motion;
    else if (!coast)
        coasting_.reset();
}

void BoardMachine::stop() {
    // Callers rely on a stop state after a stop: a limit is turned into one, so
    // that the reset that follows a stop takes the machine out of it.
    if (halt_ == Halt::Limit)
        halt_ = Halt::Stop;
    if (halt_ != Halt::None)
        return;
    // A stop while paused and already at rest becomes StopPause, which the next restart turns into
    // a plain stop.
    halt(hold_ && !moving() ? Halt::StopPause : Halt::Stop, true);
}

void BoardMachine::pause() {
    if (halt_ == Halt::None)
        hold_ = true;
}

void BoardMachine::restart() {
    // Restart clears only a hold; any halt other than StopPause stays until reset.
    if (halt_ == Halt::StopPause)
        halt_ = Halt::Stop;
    else if (halt_ == Halt::None)
        hold_ = false;
    startNextCommands();
}

void BoardMachine::reset() {
    dropActivities(false);
    buffer_.clear();
    hold_ = false;
    // An emergency stop still pressed keeps the machine stopped.
    halt_ = (ctrlActive_ & kCtrlEStop) ? Halt::Stop : Halt::None;
    limitPending_ = false;
    // The home limits that are already active are recorded, so that watchInputs trips only on
    // switches newly reached after the reset.
    lastHomeLimits_ = homeActiveBits() & config().HomeLim;
}

void BoardMachine::triggerLimit() {
    halt(Halt::Limit, false);
}

void BoardMachine::setFeedOverride(uint8_t value) {
    // Ignored while the override is read from analog input 0.
    if (!config().UseADFOverride)
        override_ = value;
}

void BoardMachine::setOutputsNow(uint8_t bits, uint8_t mask) {
    outputs_ = static_cast<uint8_t>((outputs_ & ~mask) | (bits & mask));
}

void BoardMachine::jog(uint8_t axis, int32_t frequency, int32_t distance) {
    if (axis > 5)
        return;
    // A distance of 0 asks the running jog to brake to a stop.
    if (distance == 0) {
        if (jog_)
            jog_->stopping = true;
        return;
    }
    double speed = std::abs(double(frequency));
    if (speed <= 0)
        return;
    const int dir = distance > 0 ? 1 : -1;
    AxisVector target = pos_;
    target[axis] = jogEnd(axis, dir, pos_[axis] + distance);
    if (jog_) {
        // A new jog while one runs takes over in the same direction; reversing
        // has to wait until the axis has come to rest.
        if (jog_->axis != axis || jog_->stopping || jog_->motion.direction(axis) != dir)
            return;
        // The replacement motion starts from the jog's present speed.
        jog_->motion = LinearMotion(pos_, target, speed, 0, caps(), jog_->motion.speed());
        return;
    }
    // Jogging away from a limit is how the operator leaves it; towards it, the
    // machine stays where it is.
    if (halt_ == Halt::Limit && jogLeavesLimit(axis, dir))
        halt_ = Halt::None;
    // A new jog starts only on a machine that is otherwise idle.
    if (halt_ != Halt::None || hold_ || current_ || !buffer_.empty() || scan_ || cardProgram_)
        return;
    jog_.emplace(JogRun{LinearMotion(pos_, target, speed, 0, caps()), axis});
}

double BoardMachine::jogEnd(int axis, int dir, double wanted) const {
    // A jog is planned to end at a soft limit rather than run into it, so that
    // however late the caller read the position, it never trips the limit.
    const TConfigData& c = config();
    if (c.MaxLimits[axis] <= c.MinLimits[axis])
        return wanted;
    const double low = c.MinLimits[axis];
    const double high = c.MaxLimits[axis];
    // The end is clamped only when the axis starts at or inside the limit. An axis already beyond
    // it keeps the wanted end, and moveTo's limit check then applies.
    if (dir > 0 && pos_[axis] <= high)
        return std::min(wanted, high);
    if (dir < 0 && pos_[axis] >= low)
        return std::max(wanted, low);
    return wanted;
}

bool BoardMachine::jogLeavesLimit(int axis, int dir) const {
    const TConfigData& c = config();
    if (c.MaxLimits[axis] > c.MinLimits[axis]) {
        if (dir > 0 && pos_[axis] >= c.MaxLimits[axis])
            return false;
        if (dir < 0 && pos_[axis] <= c.MinLimits[axis])
            return false;
    }
    // A home switch that serves as a limit is left by moving off it.
    if (homeSwitchReached(axis) && (config().HomeLim & kHomeBit[axis])) {
        const double physical = pos_[axis] + frameOffset_[axis];
        const int towards = physical >= switchHigh_[axis] ? 1 : -1;
        if (dir == towards)
            return false;
    }
    return true;
}

void BoardMachine::stepJog(double dtS) {
    // A jog ignores the feed override (scale 1.0).
    jog_->motion.step(dtS, 1.0, hold_ || jog_->stopping, false);
    moveTo(jog_->motion.position());
    if (jog_->motion.finished() || (jog_->stopping && jog_->motion.atRest()))
        jog_.reset();
}

// ---------------------------------------------------------------------------
// Time

void BoardMachine::advance(double ms) {
    // Zero, negative and NaN durations are ignored.
    if (!(ms > 0))
        return;
    // Leftover fractions carry over to the next call: 2.5 ms runs two ticks and keeps 0.5 ms,
    // which a later 0.5 ms completes.
    pendingMs_ += ms;
    while (pendingMs_ >= kTickMs) {
        pendingMs_ -= kTickMs;
        tick(kTickMs);
    }
}

void BoardMachine::watchInputs() {
    if (config().UseADFOverride)
        override_ = static_cast<uint8_t>(std::min(255, analog_[0] >> 2));
    // Only rising edges act, so an input held active trips once.
    uint8_t rising = ctrlActive_ & ~lastCtrl_;
    lastCtrl_ = ctrlActive_;
    if (rising & kCtrlEStop)
        stop();
    if (rising & kCtrlLimit)
        triggerLimit();
    if (rising & kCtrlPause)
        pause();
    bool homing = current_ && std::holds_alternative<HomeRun>(current_->run);
    uint8_t homeLimits = homeActiveBits() & config().HomeLim;
    uint8_t risingHome = homeLimits & ~lastHomeLimits_;
    lastHomeLimits_ = homeLimits;
    // Homing reaches its switches on purpose, so they raise no limit then.
    if (risingHome && !homing)
        triggerLimit();
}

void BoardMachine::tick(double dtMs) {
    nowMs_ += dtMs;
    double dtS = dtMs / 1000.0;
    watchInputs();
    // Coasting runs even during a halt, because that is how a halted machine brakes.
    if (coasting_) {
        coasting_->step(dtS, 1.0, true, false);
        moveTo(coasting_->position());
        if (coasting_->atRest() || coasting_->finished())
            coasting_.reset();
    }
    if (halt_ == Halt::None) {
        if (jog_)
            stepJog(dtS);
        if (scan_)
            stepScan(dtS);
        if (current_)
            stepCurrent(dtS);
    }
    // Limits found during this tick's motion halt the machine only here, after all stepping is
    // done.
    if (limitPending_) {
        limitPending_ = false;
        triggerLimit();
    }
    // Each tick tries to start the next command and to feed more of the card program.
    startNextCommands();
}

} // namespace sparvel::board
