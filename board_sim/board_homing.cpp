// Homing: each axis of the command searches its home switch, rests there,
// releases it slowly, moves off by the home offset and takes the home position.

#include <algorithm>
#include <cmath>

#include "board_sim/board_machine.h"

namespace sparvel::board {

// A speed of zero or less skips the search: each selected axis's counter is set to its configured
// home position at once, and no run is returned, so the command finishes immediately. Otherwise
// one Search entry is made per selected axis. A command that selects no axis also yields no run.
std::optional<BoardMachine::HomeRun> BoardMachine::planHoming(const HomeCommand& command) {
    const TConfigData& c = config();
    if (command.speed <= 0) {
        // Nothing to search: the axes take their home position where they stand.
        for (int i = 0; i < 6; ++i)
            if (command.axisBits & (1 << i))
                setPositionCounter(i, c.HomePosition[i]);
        return std::nullopt;
    }
    HomeRun run;
    run.speed = command.speed;
    // The divider is raised to at least 1, so a divider of 0 releases at the search speed. A speed
    // of 600 with divider 10 releases at 60 steps/s.
    run.releaseSpeed = double(command.speed) / std::max<int>(1, command.divider);
    run.restMs = command.delayMs;
    for (int i = 0; i < 6; ++i) {
        if (!(command.axisBits & (1 << i)))
            continue;
        HomeAxis axis{};
        axis.axis = i;
        axis.direction = (command.directionBits & (1 << i)) ? 1 : -1;
        axis.phase = HomeAxis::Search;
        run.axes.push_back(axis);
    }
    if (run.axes.empty())
        return std::nullopt;
    return run;
}

// Advances every axis of the run by one time step through its own phase sequence and returns true
// only when all of them are Done. The axes progress independently, so one may be releasing while
// another is still searching.
bool BoardMachine::stepHoming(HomeRun& run, double dtS) {
    const TConfigData& c = config();
    bool allDone = true;
    for (HomeAxis& a : run.axes) {
        const int i = a.axis;
        double accel = c.MaxAccel[i];
        // A configured maximum speed of zero leaves the command's speed uncapped.
        double cap = c.MaxSpeed[i] > 0 ? double(c.MaxSpeed[i]) : run.speed;
        double speed = std::min(run.speed, cap);
        double release = std::min(run.releaseSpeed, cap);
        // The switch as the board sees it: reached by the axis, or held from outside.
        const bool onSwitch = (homeActiveBits() & kHomeBit[i]) != 0;
        const double span = std::max(
            {switchHigh_[i] - switchLow_[i], double(c.MaxLimits[i]) - double(c.MinLimits[i]), 0.0});
        // The search gives up after twice the larger of the switch span and the soft-limit span,
        // plus 10000 steps. With switches 200400 steps apart, that is 410800 steps.
        const double searchLimit = 2 * span + 10000;
        auto moveAxis = [&](double d) {
            AxisVector next = pos_;
            next[i] += d;
            // Soft limits are not applied here, so homing can reach switches that sit outside
            // them.
            moveTo(next, false);
            return std::abs(d);
        };
        switch (a.phase) {
        case HomeAxis::Search: {
            if (onSwitch) {
                a.phase = HomeAxis::Settle;
                break;
            }
            // While held, the wanted speed is zero, so the axis brakes and waits in this phase
            // instead of leaving it.
            a.travelled += moveAxis(a.runner.step(dtS, hold_ ? 0 : a.direction * speed, accel));
            // A switch that never comes (or never lets go) is a wiring fault:
            // stop rather than run the axis into its end.
            if (a.travelled > searchLimit)
                limitPending_ = true;
            break;
        }
        case HomeAxis::Settle:
            // Braking carries the axis past the point where the switch closed; the rest starts
            // only once the runner stands still.
            moveAxis(a.runner.step(dtS, 0, accel));
            if (a.runner.velocity == 0) {
                a.phase = HomeAxis::Rest;
                a.restLeftMs = run.restMs;
            }
            break;
        case HomeAxis::Rest:
            if (!hold_)
                a.restLeftMs -= dtS * 1000.0;
            if (a.restLeftMs <= 0)
                a.phase = HomeAxis::Release;
            break;
        case HomeAxis::Release:
            if (!onSwitch) {
                a.phase = HomeAxis::Arrive;
                break;
            }
            a.travelled += moveAxis(a.runner.step(dtS, hold_ ? 0 : -a.direction * release, accel));
            if (a.travelled > searchLimit)
                limitPending_ = true;
            break;
        case HomeAxis::Arrive:
            moveAxis(a.runner.step(dtS, 0, accel));
            if (a.runner.velocity == 0) {
                // Only the size of the offset is used; the axis always moves back against the
                // search direction by that amount.
                a.offsetLeft = std::abs(double(c.HomeOffset[i]));
                a.phase = a.offsetLeft > 0 ? HomeAxis::Offset : HomeAxis::Done;
                if (a.phase == HomeAxis::Done)
                    setPositionCounter(i, c.HomePosition[i]);
            }
            break;
        case HomeAxis::Offset: {
            // The highest speed from which the axis can still stop within the remaining offset, v
            // = sqrt(2·a·d). With a = 50000 and 1 step left that is about 316 steps/s. The speed
            // is never below 1, so the axis keeps creeping forward.
            double brake = accel > 0 ? std::sqrt(2 * accel * a.offsetLeft) : speed;
            double wanted = hold_ ? 0 : -a.direction * std::min(speed, std::max(brake, 1.0));
            double d = a.runner.step(dtS, wanted, accel);
            // A step that would reach or pass the remaining offset lands exactly on it, stops the
            // runner and ends the phase.
            if (std::abs(d) >= a.offsetLeft) {
                moveAxis(-a.direction * a.offsetLeft);
                a.runner.velocity = 0;
                a.offsetLeft = 0;
                a.phase = HomeAxis::Done;
                setPositionCounter(i, c.HomePosition[i]);
            } else {
                a.offsetLeft -= moveAxis(d);
            }
            break;
        }
        case HomeAxis::Done:
            break;
        }
        allDone = allDone && a.phase == HomeAxis::Done;
    }
    return allDone;
}

} // namespace sparvel::board
