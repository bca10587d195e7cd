/*
 * Turns the operator's scan values and the machine configuration into the board's step values, and
 * reports progress while the scan runs. EstimatePoints gives the count for the window; CheckValues
 * converts resolutions and dimensions to steps and stops at the first refused value, with the
 * steps filled up to that check; PlanScan then takes those steps with the work offset to build the
 * Start3DScan arguments and the ScanLayout the mesh builder reads. PercentDone and ScanRate serve
 * the display during the run. PlanScan copies the steps unchecked, so it expects values that
 * passed CheckValues.
 */
#include "wizards/scanner/scan_plan.h"

#include "platform/numbers.h"
#include "platform/translation.h"

namespace sparvel::scanner {
namespace {

// R(v) of every rounding here; values beyond 32 bits saturate so that a
// absurd entry fails its check instead of wrapping round.
int64_t R(double v) {
    // Rounds to the nearest whole number when tryRoundSingle gives one; otherwise the sign picks
    // the 32-bit limit.
    if (auto r = tryRoundSingle(v))
        return *r;
    return v < 0 ? INT32_MIN : INT32_MAX;
}

ScanCheckFailure fail(std::string_view text, std::string_view caption) {
    // The texts stay untranslated here; the window translates them when it shows them.
    return {std::string(text), std::string(caption)};
}

} // namespace

std::optional<int64_t> EstimatePoints(const TScannerSettings& s, int scanAxis) {
    // Zero values would divide by zero below.
    if (s.ScanDimX == 0 || s.ScanDimY == 0 || s.ScanResX == 0 || s.ScanResY == 0)
        return std::nullopt;
    const int64_t nx = R(s.ScanDimX / s.ScanResX);
    const int64_t ny = R(s.ScanDimY / s.ScanResY);
    // Only every second column is touched, hence the halving: 100 mm at 0.5 mm gives 200 columns
    // and 100 touched, and with 50 mm at 0.5 mm there are 100 rows, so 10000 points.
    return scanAxis == 0 ? (nx / 2) * ny : (ny / 2) * nx;
}

ScanCheckResult CheckValues(const TScannerSettings& s, const ConfigSnapshot& c,
                            const TNCPosition& o) {
    ScanCheckResult r;
    ScanSteps& st = r.steps;
    const double Rx = c.Axis[0].resolution, Ry = c.Axis[1].resolution, Rz = c.Axis[2].resolution;
    // Resolutions are in steps per millimetre, so 0.1 mm at 400 steps/mm gives 40 steps.
    const int64_t xstep = R(s.ScanResX * Rx);
    // Each step value is stored before its check, so a refused result still carries it.
    st.xstep = static_cast<int32_t>(xstep);
    // A step must be at least 2 board steps.
    if (xstep < 2) {
        r.failure = fail(N_("X resolution value is too small."), N_("Value too small"));
        return r;
    }
    const int64_t ystep = R(s.ScanResY * Ry);
    st.ystep = static_cast<int32_t>(ystep);
    if (ystep < 2) {
        r.failure = fail(N_("Y resolution value is too small."), N_("Value too small"));
        return r;
    }
    // Each axis must keep offset plus dimension within its upper limit, checked in the order Z, X,
    // Y.
    if (s.ScanDimZ + o.z > c.Axis[2].MaxLim) {
        r.failure = fail(N_("Z Scan dimension is too large."), N_("Out of limits"));
        return r;
    }
    if (s.ScanDimX + o.x > c.Axis[0].MaxLim) {
        r.failure = fail(N_("X Scan dimension is too large."), N_("Out of limits"));
        return r;
    }
    if (s.ScanDimY + o.y > c.Axis[1].MaxLim) {
        r.failure = fail(N_("Y Scan dimension is too large."), N_("Out of limits"));
        return r;
    }
    // Total steps divided by the step, truncated: 100 mm at 400 steps/mm is 40000 steps, and with
    // 40 steps that makes 1000 columns.
    const int64_t xcount = R(s.ScanDimX * Rx) / xstep;
    st.xcount = static_cast<int32_t>(xcount);
    if (xcount < 1) {
        r.failure = fail(N_("X scan dimension is too small."), N_("Low value"));
        return r;
    }
    const int64_t ycount = R(s.ScanDimY * Ry) / ystep;
    st.ycount = static_cast<int32_t>(ycount);
    if (ycount < 1) {
        r.failure = fail(N_("Y scan dimension is too small."), N_("Low value"));
        return r;
    }
    // maxZ is the top of the volume in absolute Z steps.
    const int64_t maxZ = R(s.ScanDimZ * Rz + Rz * o.z);
    st.maxZ = static_cast<int32_t>(maxZ);
    // The height above the origin must exceed 14 steps; for example 0.03 mm at 400 steps/mm is 12
    // steps and is refused.
    if (maxZ - R(Rz * o.z) <= 14) {
        r.failure = fail(N_("Z scan dimension is too small."), N_("Low value"));
        return r;
    }
    // Asked only after all checks passed, when a resolution exceeds 1 mm.
    r.askLargeMoves = s.ScanResX > 1 || s.ScanResY > 1;
    return r;
}

int CloudPointSize(int64_t columnCount, int64_t rowCount) {
    const int64_t half = columnCount * rowCount / 2;
    // The count of touched points picks the size: above 300000 gives 1, above 100000 gives 2,
    // otherwise 3; for example 1000 x 500 gives 250000, so 2.
    return half > 300000 ? 1 : half > 100000 ? 2 : 3;
}

ScanStart PlanScan(const TScannerSettings& s, const ConfigSnapshot& c, const TNCPosition& o,
                   const ScanSteps& steps) {
    const double Rx = c.Axis[0].resolution, Ry = c.Axis[1].resolution, Rz = c.Axis[2].resolution;
    ScanStart p;
    // Any scan axis other than 0 becomes 1.
    p.scanAxis = static_cast<uint8_t>(c.ScanAxis == 0 ? 0 : 1);
    p.zstep45 = roundSingle(s.ScanResX * Rz);
    p.origx = roundSingle(o.x * Rx);
    p.origy = roundSingle(o.y * Ry);
    p.origz = roundSingle(o.z * Rz);
    // The X maximum velocity is divided by 60 and scaled by X steps per millimetre; detach and
    // approach are percentages of it, so 3000 / 60 * 400 = 20000 and 25 % gives 5000.
    const int32_t vmax = roundSingle(c.Axis[0].MaxVelocity / 60 * Rx);
    p.detach = roundSingle(c.DetachVelocity * vmax / 100);
    p.approach = roundSingle(c.ApproachVelocity * vmax / 100);
    p.maxZ = steps.maxZ;
    p.xstep = steps.xstep;
    p.ystep = steps.ystep;
    p.xcount = steps.xcount;
    p.ycount = steps.ycount;

    ScanLayout& l = p.layout;
    l.scanAxis = p.scanAxis;
    l.zOrigin = o.z;
    // With scan axis 0 rows advance along Y and run along X.
    const bool rowsAlongY = p.scanAxis == 0;
    // The row origin is in steps and the column origin in millimetres; the mesh builder divides
    // the row values by rowResolution.
    l.rowOrigin = rowsAlongY ? p.origy : p.origx;
    l.rowCount = rowsAlongY ? steps.ycount : steps.xcount;
    l.columnCount = rowsAlongY ? steps.xcount : steps.ycount;
    l.rowStep = rowsAlongY ? steps.ystep : steps.xstep;
    l.columnStep = rowsAlongY ? steps.xstep : steps.ystep;
    l.rowResolution = rowsAlongY ? Ry : Rx;
    l.columnResolution = rowsAlongY ? Rx : Ry;
    l.columnOrigin = rowsAlongY ? o.x : o.y;
    p.pointSize = CloudPointSize(l.columnCount, l.rowCount);
    return p;
}

double PercentDone(const ScanLayout& layout, const TScannerSettings& s, const ConfigSnapshot& c,
                   const TNCPosition& o, int32_t boardX, int32_t boardY) {
    const bool rowsAlongY = layout.scanAxis == 0;
    const double res = c.Axis[rowsAlongY ? 1 : 0].resolution;
    const double dim = rowsAlongY ? s.ScanDimY : s.ScanDimX;
    if (res == 0 || dim == 0)
        return 0;
    // The board position in steps becomes millimetres past the offset: boardY 24000 at 400
    // steps/mm is 60 mm, minus an offset of 10, so 50 of a 100 mm dimension is 50 %.
    const double pos = rowsAlongY ? boardY / res - o.y : boardX / res - o.x;
    const double percent = pos / dim * 100;
    // Positions before the start or past the end read as 0.
    return percent > 100 || percent < 0 ? 0 : percent;
}

void ScanRate::start(uint32_t nowMs) {
    *this = ScanRate{};
    LastDataTime = nowMs;
}

void ScanRate::NewAcquiredSample(int32_t value, uint32_t nowMs) {
    acquired_ = value;
    // Unsigned subtraction stays correct when the millisecond counter wraps round.
    LastDataInterval = nowMs - LastDataTime;
    LastDataTime = nowMs;
}

std::string ScanRate::GetSamplesPerHour(uint32_t nowMs) {
    // The text computed at the previous refresh is returned, so the display lags one refresh
    // behind.
    std::string shown = LastSamplePerHour;
    if (nowMs - LastCallTime >= 1000) {
        LastCallTime = nowMs;
        if (LastDataInterval > 0)
            LastSamplePerHour =
                std::to_string(roundSingle(40.0 / LastDataInterval * 3600000.0));
    }
    return shown;
}

} // namespace sparvel::scanner
