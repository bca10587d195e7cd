#pragma once
// What a probe scan needs before it starts, and its progress while it runs:
// the points estimate, the checks of the operator's values against the
// machine, the step and speed values sent to the board, the rows and columns
// the mesh is built from, the sample rate and the percentage done.

#include "config/config_snapshot.h"
#include "config/settings/program_settings.h"
#include "platform/translation.h"
#include "toolpath/command_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sparvel::scanner {

// Points the raster will touch: every second column of every row; nullopt
// while a dimension or a resolution is zero.
std::optional<int64_t> EstimatePoints(const TScannerSettings& s, int scanAxis);

// Board steps of the raster, filled step by step by CheckValues.
struct ScanSteps {
    int32_t xstep = 0, ystep = 0;
    int32_t xcount = 0, ycount = 0;
    int32_t maxZ = 0;
};

// A refused value: the message box's source texts (translated when shown).
struct ScanCheckFailure {
    std::string text;
    std::string caption;
};

struct ScanCheckResult {
    ScanSteps steps;
    std::optional<ScanCheckFailure> failure;
    // Every check passed but a resolution above 1 mm needs the operator's yes.
    bool askLargeMoves = false;
};

ScanCheckResult CheckValues(const TScannerSettings& s, const ConfigSnapshot& c,
                            const TNCPosition& offset);
inline constexpr std::string_view kLargeMovesQuestion =
    N_("Moves larger than 1 mm can break the probe. Do you want to continue?");

// How the received points fall into mesh rows: rows advance along Y and run
// along X with scan axis 0, the other way round otherwise.
struct ScanLayout {
    int scanAxis = 0;
    int32_t rowOrigin = 0;   // steps of the row-advance axis
    int32_t rowCount = 0;
    int32_t columnCount = 0; // scan columns; the board touches every second one
    int32_t rowStep = 0;     // steps
    int32_t columnStep = 0;  // steps
    double rowResolution = 1;    // steps per mm of the row-advance axis
    double columnResolution = 1; // steps per mm of the column axis
    double columnOrigin = 0;     // mm
    double zOrigin = 0;          // mm, the height where empty mesh slots sit
};

// The twelve values of TControllerCom::Start3DScan and the mesh layout.
struct ScanStart {
    uint8_t scanAxis = 0;
    int32_t approach = 0, detach = 0;
    int32_t origx = 0, origy = 0, origz = 0;
    int32_t maxZ = 0;
    int32_t xstep = 0, ystep = 0, zstep45 = 0;
    int32_t xcount = 0, ycount = 0;
    ScanLayout layout;
    int pointSize = 3; // of the cloud in the view
};

ScanStart PlanScan(const TScannerSettings& s, const ConfigSnapshot& c, const TNCPosition& offset,
                   const ScanSteps& steps);

// Smaller points for big clouds, so a dense scan stays readable.
int CloudPointSize(int64_t columnCount, int64_t rowCount);

// Percentage of the rows passed, from the board position in steps; 0 outside
// 0..100.
double PercentDone(const ScanLayout& layout, const TScannerSettings& s, const ConfigSnapshot& c,
                   const TNCPosition& offset, int32_t boardX, int32_t boardY);

// Samples per hour from the time between point blocks (40 points each). The
// text shown lags one refresh behind and refreshes at most once a second.
class ScanRate {
public:
    void start(uint32_t nowMs);
    void NewAcquiredSample(int32_t value, uint32_t nowMs);
    std::string GetSamplesPerHour(uint32_t nowMs);
    int32_t AcquiredSamples() const { return acquired_; }

private:
    uint32_t LastCallTime = 0;
    uint32_t LastDataTime = 0;
    uint32_t LastDataInterval = 0;
    std::string LastSamplePerHour;
    int32_t acquired_ = 0;
};

} // namespace sparvel::scanner
