#pragma once
// The texts of the read-outs and status panels: active G and M codes, feed and
// speed, the work origin, the time to the end of the program and the buffer
// meter. Numbers always with a point.

#include <array>
#include <cstdint>
#include <span>
#include <optional>
#include <string>

namespace sparvel {

// "G" + code / 10, ".d" when the code has tenths, then a blank, for each code
// >= 0 of entries [first, last] (G codes are stored times ten: 591 is G59.1).
std::string activeGCodesText(std::span<const int32_t> codes, size_t first, size_t last);
// "M" + code + blank for entries [first, last] >= 0.
std::string activeMCodesText(std::span<const int32_t> codes, size_t first, size_t last);
// "F%.1f S%.1f".
std::string feedSpeedText(double feed, double speed);

// " WCS G54 : X:... Y:... Z:... A:... B: ... C: ..." (`fromRecord`: the
// spacing of the origin a board record brought, "B:..." and "C:...").
std::string workOriginText(int originIndex, const std::array<double, 6>& origin,
                           bool fromRecord = false);
// The panel is red unless the X, Y, Z and A origins are all 0.
bool workOriginShownRed(const std::array<double, 6>& origin);

// "F= %.1f (OVR %.1f) S=%.0f": the feed, the feed after the override, the
// spindle speed after the spindle override, capped at the maximum.
std::string feedAndSpeedLine(double feed, int32_t feedOverride, double spindleMax,
                             uint8_t dacValue, int32_t spindleOverride);

// "hh:mm:ss" left of the estimate, or nothing when the run took longer.
std::optional<std::string> timeToEnd(double estimatedSeconds, double elapsedSeconds);

// The board's buffer fill in percent: commands / 5, within 0..100.
int32_t bufferPercent(int32_t commandsInBuffer);

} // namespace sparvel
