// The 3D scan raster: row by row over the set-up's area, every second column,
// the probe lifts to the top of the volume, moves over the point and comes
// down until it touches. Touched points are reported in blocks of 40.

#include <algorithm>

#include "board_sim/board_machine.h"
#include "platform/numbers.h"

namespace sparvel::board {

void BoardMachine::startScan() {
    if (state() != TControllerStatus::csIdle)
        return;
    ScanRun run;
    run.setup = scanConfig_;
    run.cAxis = scanConfig_.scanAxis == 0 ? 0 : 1;
    run.rAxis = scanConfig_.scanAxis == 0 ? 1 : 0;
    run.pointsPerRow = static_cast<uint32_t>((uint64_t(scanConfig_.CCount) + 1) / 2);
    if (run.pointsPerRow == 0 || scanConfig_.RCount == 0) {
        pushEvent(EV_END_SCAN);
        return;
    }
    scan_.emplace(std::move(run));
}

void BoardMachine::scanPoint(const AxisVector& at) {
    ScanRun& s = *scan_;
    s.partial.push_back({roundToInt32(at[0]), roundToInt32(at[1]), roundToInt32(at[2])});
    if (s.partial.size() == kScanBlockPoints) {
        ScanBlock block;
        std::copy(s.partial.begin(), s.partial.end(), block.begin());
        scanBlocks_.push_back(block);
        s.partial.clear();
        pushEvent(EV_SCAN_DATA_AV);
    }
}

void BoardMachine::finishScan() {
    ScanRun& s = *scan_;
    if (!s.partial.empty()) {
        ScanBlock block;
        block.fill({kEmptyScanSlot, kEmptyScanSlot, kEmptyScanSlot});
        std::copy(s.partial.begin(), s.partial.end(), block.begin());
        scanBlocks_.push_back(block);
        pushEvent(EV_SCAN_DATA_AV);
    }
    pushEvent(EV_END_SCAN);
    scan_.reset();
}

void BoardMachine::stepScan(double dtS) {
    ScanRun& s = *scan_;
    const TScanConfig& cfg = s.setup;
    double fallbackSpeed = config().MaxSpeed[2] > 0 ? config().MaxSpeed[2] / 10.0 : 1000.0;
    double detach = cfg.DetachVelocity > 0 ? double(cfg.DetachVelocity) : fallbackSpeed;
    double approach = cfg.ApproachVelocity > 0 ? double(cfg.ApproachVelocity) : fallbackSpeed;

    if (!s.motion) {
        AxisVector target = pos_;
        double speed = detach;
        switch (s.phase) {
        case ScanRun::Lift:
        case ScanRun::Leave:
            target[2] = std::max(pos_[2], double(cfg.MaxZ));
            break;
        case ScanRun::Traverse: {
            // Rows alternate their direction so the probe never runs back empty.
            uint32_t k = (s.row % 2 == 0) ? s.point : s.pointsPerRow - 1 - s.point;
            target[s.cAxis] = double(cfg.ScanOrigC) + 2.0 * k * cfg.CStep;
            target[s.rAxis] = double(cfg.ScanOrigR) + double(s.row) * cfg.RStep;
            break;
        }
        case ScanRun::Approach:
            target[2] = cfg.ScanOrigZ;
            speed = approach;
            break;
        }
        s.motion.emplace(pos_, target, speed, 0, caps());
    }

    bool approaching = s.phase == ScanRun::Approach;
    if (approaching && !s.tripped && probeActive()) {
        s.tripped = true;
        scanPoint(pos_);
    }
    s.motion->step(dtS, 1.0, hold_ || s.tripped, false);
    moveTo(s.motion->position());
    if (approaching && !s.tripped && probeActive()) {
        s.tripped = true;
        scanPoint(pos_);
    }
    if (!s.motion->finished() && !(s.tripped && s.motion->atRest()))
        return;
    if (hold_ && !s.motion->finished())
        return;
    s.motion.reset();
    switch (s.phase) {
    case ScanRun::Lift:
        s.phase = ScanRun::Traverse;
        break;
    case ScanRun::Traverse:
        s.phase = ScanRun::Approach;
        break;
    case ScanRun::Approach:
        s.tripped = false;
        // A point where the probe found nothing down to the bottom of the
        // volume is simply not reported.
        if (++s.point == s.pointsPerRow) {
            s.point = 0;
            ++s.row;
        }
        s.phase = s.row >= cfg.RCount ? ScanRun::Leave : ScanRun::Lift;
        break;
    case ScanRun::Leave:
        finishScan();
        break;
    }
}

} // namespace sparvel::board
