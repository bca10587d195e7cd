// The controller object's homing, jog, pause and stop.

#include "machine/controller_com.h"

#include "machine/config_block.h"
#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <string>

namespace sparvel {

// USBBusy for the length of a homing, cleared however the homing ends.
class TControllerCom::BusyScope {
public:
    explicit BusyScope(TControllerCom& com) : com_(com) { com_.FUSBBusy = true; }
    ~BusyScope() { com_.FUSBBusy = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TControllerCom& com_;
};

namespace {

using enum TControllerStatus;

bool atRest(TControllerStatus status) {
    return status == csIdle || status == csStop || status == csStopPause || status == csLimit;
}

// Maximum speed of an axis in steps per second.
int32_t maxSpeedSteps(const TAxis& axis) {
    return roundSingle(axis.MaxVelocity / 60 * axis.resolution);
}

// Homing speed of an axis in steps per second.
int32_t homingSpeedSteps(const TAxis& axis) {
    return roundSingle(axis.HomeVelocity1 / 100 * (axis.MaxVelocity / 60) * axis.resolution);
}

uint8_t divider(const ConfigSnapshot& config) {
    return static_cast<uint8_t>(static_cast<int64_t>(config.HmVelDiv) & 0xFF);
}

// The board's own answers that turn a command down; any other failure means
// no answer, or none that can be read.
bool boardRefused(int32_t errNo) {
    return errNo == ER_BUFFER_FULL || errNo == ER_NULL_MOVE;
}

int32_t& positionOf(TPosition& position, int axis) {
    std::array<int32_t*, 6> fields = {&position.x, &position.y, &position.z,
                                      &position.a, &position.b, &position.c};
    return *fields[axis];
}

} // namespace

void TControllerCom::InitHomeSeq() {
    state_.SearchHomeInfo.update([](auto& groups) {
        for (auto& group : groups)
            group.count = 0;
    });
}

bool TControllerCom::WaitinPositionStopLim() {
    for (;;) {
        ProcessOverride();
        bool read;
        {
            BoardCall call(state_);
            read = board_.MVGetPosition(call.info());
        }
        if (!read)
            return false;
        host_.processMessages();
        clock_.sleepMs(40);
        if (atRest(state_.CInfo().MStatus))
            return true;
    }
}

bool TControllerCom::endedIdleAndConnected() const {
    return !stopRequested_ && connected() && state_.CInfo().MStatus == csIdle;
}

void TControllerCom::sendMove(int32_t speed) {
    // Its result does not decide whether the axes are homed: a board that
    // already took the home position at the switch refuses it as a null move.
    BoardCall call(state_);
    const TPosition p = call->Position;
    board_.MVMoveXYZABC(p.x, p.y, p.z, p.a, p.b, p.c, speed, 0, 0, call.info());
}

// A board that did not take the homing command or stopped answering may be on
// its way to its switches, or hold the command and start it once it answers
// again; what it was last read to do tells nothing. Whatever is sent now is
// carried out unwatched when it answers: a stop is all it gets, never the
// move to the home position at full speed.
void TControllerCom::abandonHoming() {
    homingAbandoned_ = true;
    stopRequested_ = true;
    BoardCall call(state_);
    board_.MVStop(call.info());
    log_.LogStop();
}

bool TControllerCom::homeAndWait(uint8_t axes, uint8_t directions, int32_t speed,
                                 uint8_t divider) {
    bool taken;
    {
        BoardCall call(state_);
        taken = board_.MVHomeAxis(axes, directions, speed, divider, state_.HomeDelayValue,
                                  call.info());
    }
    if (!taken && boardRefused(state_.CInfo().ErrNo)) {
        // It answered, and a board that refuses starts nothing: there is
        // nothing to stop, and the link is sound.
        homingRefused_ = true;
        return false;
    }
    if (taken && WaitinPositionStopLim())
        return true;
    abandonHoming();
    return false;
}

bool TControllerCom::moveAndWait(int32_t speed) {
    sendMove(speed);
    if (WaitinPositionStopLim())
        return true;
    abandonHoming();
    return false;
}

HomingEnd TControllerCom::DoHome(int32_t axis) {
    InitHomeSeq();
    if (!connected())
        return HomingEnd::NotConnected;
    stopRequested_ = false;
    homingAbandoned_ = false;
    homingRefused_ = false;
    if (axis == -1)
        return homeAll();
    if (axis < 0 || axis >= kAxisCount)
        return HomingEnd::Ended;

    const auto config = this->config();
    const TAxis& record = config->Axis[axis];
    BusyScope busy(*this);
    const uint8_t axisBit = static_cast<uint8_t>(1u << axis);
    const uint8_t direction = record.ReverseHome ? 0 : axisBit;
    const int32_t speed = homingSpeedSteps(record);
    if (!homeAndWait(axisBit, direction, speed, divider(*config)))
        return homingRefused_ ? HomingEnd::Refused : HomingEnd::NoAnswer;
    {
        BoardCall call(state_);
        positionOf(call->Position, axis) = roundSingle(record.resolution * record.HomePosition);
    }
    if (speed > 0 && !StopOrLim() && !stopRequested_ && !moveAndWait(maxSpeedSteps(record)))
        return HomingEnd::NoAnswer;
    if (StopOrLim() || !endedIdleAndConnected())
        return HomingEnd::Ended;
    host_.setHomed(axis);
    return HomingEnd::Homed;
}

HomingEnd TControllerCom::homeAll() {
    const auto config = this->config();
    const int n = std::min(config->AxisNumber + 1, kAxisCount - 1);
    // Check every sequence number before anything is sent or marked busy.
    for (int i = 0; i <= n; ++i) {
        int32_t seq = config->Axis[i].HomeSequence;
        if (seq < 0 || seq >= kHomeSequenceCount)
            throw ConfigRangeError("home sequence out of range: " + std::to_string(seq));
    }
    state_.SearchHomeInfo.update([&](auto& groups) {
        for (int i = 0; i <= n; ++i) {
            const TAxis& axis = config->Axis[i];
            TSearchHomeInfo& group = groups[axis.HomeSequence];
            group.Axis[group.count] = i;
            group.speed[group.count] = homingSpeedSteps(axis);
            group.divider[group.count] = divider(*config);
            group.direction[group.count] = axis.ReverseHome ? 0 : 1;
            ++group.count;
        }
    });

    BusyScope busy(*this);
    const auto groups = state_.SearchHomeInfo.get();
    std::array<bool, kAxisCount> homed{};
    bool good = true;
    for (int s = 0; s <= n; ++s) {
        const TSearchHomeInfo& group = groups[s];
        if (group.count > 0) {
            good = DoMultipleHome(s) && good;
            if (homingAbandoned_)
                return HomingEnd::NoAnswer;
            if (homingRefused_)
                return HomingEnd::Refused;
            for (int k = 0; k < group.count; ++k)
                homed[group.Axis[k]] = true;
        }
        if (StopOrLim() || stopRequested_)
            break;
    }
    // Only axes of groups that were homed, and only when the whole sequence
    // went through: an axis whose sequence number lies beyond the configured
    // axes was never homed.
    if (!good || StopOrLim() || !endedIdleAndConnected())
        return HomingEnd::Ended;
    for (int axis = 0; axis < kAxisCount; ++axis)
        if (homed[axis])
            host_.setHomed(axis);
    return HomingEnd::Homed;
}

bool TControllerCom::DoMultipleHome(int32_t seqn) {
    if (seqn < 0 || seqn >= kHomeSequenceCount)
        return false;
    const auto config = this->config();
    const TSearchHomeInfo group = state_.SearchHomeInfo.get()[seqn];
    const int count = std::clamp(group.count, 0, kAxisCount);
    uint8_t axisMask = 0;
    uint8_t directionMask = 0;
    int32_t speed = 100000;
    bool anySpeed = false;
    for (int k = 0; k < count; ++k) {
        if (group.Axis[k] < 0 || group.Axis[k] >= kAxisCount)
            continue;
        const uint8_t bit = static_cast<uint8_t>(1u << group.Axis[k]);
        axisMask |= bit;
        if (group.direction[k] == 1)
            directionMask |= bit;
        if (group.speed[k] > 0) {
            speed = std::min(speed, group.speed[k]);
            anySpeed = true;
        }
    }
    if (!anySpeed)
        speed = 0;

    if (!homeAndWait(axisMask, directionMask, speed, divider(*config)))
        return false;
    if (StopOrLim() || stopRequested_)
        return false;

    int32_t moveSpeed = 0;
    {
        BoardCall call(state_);
        for (int k = 0; k < count; ++k) {
            if (group.Axis[k] < 0 || group.Axis[k] >= kAxisCount)
                continue;
            const TAxis& axis = config->Axis[group.Axis[k]];
            positionOf(call->Position, group.Axis[k]) =
                roundSingle(axis.resolution * axis.HomePosition);
            moveSpeed = maxSpeedSteps(axis);
        }
    }
    return moveAndWait(moveSpeed) && !StopOrLim();
}

bool TControllerCom::JOGAxis(uint8_t axis, int32_t frequency, int32_t distance) {
    if (!connected() || axis >= kAxisCount)
        return false;
    const auto config = this->config();
    const TAxis& record = config->Axis[axis];
    const int32_t speed = maxSpeedSteps(record);
    const int32_t lash = toSteps(record.Backlash, record.resolution);

    BoardCall call(state_);
    if (!board_.MVJogAxis(axis, frequency, distance, call.info()))
        return false;
    if (!config->EnableBacklash || lash == 0 || distance == 0)
        return true;
    const uint8_t mask = static_cast<uint8_t>(1u << axis);
    const bool lastPositive = (call->Directions & mask) != 0;
    int32_t takeUp = 0;
    if (distance > 0 && !lastPositive)
        takeUp = lash;
    else if (distance < 0 && lastPositive)
        takeUp = -lash;
    if (takeUp == 0)
        return true;
    std::array<int32_t, kAxisCount> moves{};
    moves[axis] = takeUp;
    return board_.MVBacklashMove(moves[0], moves[1], moves[2], moves[3], moves[4], moves[5], speed,
                                 call.info());
}

void TControllerCom::DoPause() {
    if (!connected())
        return;
    BoardCall call(state_);
    const TControllerStatus status = call->MStatus;
    if (status == csPause || status == csStopPause) {
        board_.MVRestart(call.info());
        log_.LogUnpause();
    } else {
        board_.MVPause(call.info());
        log_.LogPause();
    }
}

void TControllerCom::DoStop() {
    if (!connected())
        return;
    stopRequested_ = true;
    BoardCall call(state_);
    const TControllerStatus status = call->MStatus;
    if (status != csStop && status != csStopPause) {
        board_.MVStop(call.info());
        log_.LogStop();
    } else {
        board_.MVReset(call.info());
        host_.clearLineMarkers();
    }
}

bool TControllerCom::InStop() const {
    const TControllerStatus status = state_.CInfo().MStatus;
    return status == csStop || status == csStopPause;
}

bool TControllerCom::StopOrLim() const {
    const TControllerStatus status = state_.CInfo().MStatus;
    return status == csStop || status == csStopPause || status == csLimit;
}

} // namespace sparvel
