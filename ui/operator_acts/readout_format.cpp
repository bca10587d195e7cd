/*
 * Formats the texts the operator window shows: the active G and M codes, the feed and speed, the
 * work origin and its colour, the time left in a run, and the buffer level.
 */
#include "ui/operator_acts/readout_format.h"

#include "config/config_types.h"
#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sparvel {

// Codes are stored as ten times the G number: 171 gives "G17.1 " and 540 gives "G54 "; negative
// entries are skipped, and last is cut to the span's end.
std::string activeGCodesText(std::span<const int32_t> codes, size_t first, size_t last) {
    std::string out;
    for (size_t i = first; i <= last && i < codes.size(); ++i) {
        const int32_t v = codes[i];
        if (v < 0)
            continue;
        out += "G" + std::to_string(v / 10);
        if (v % 10 > 0)
            out += "." + std::to_string(v % 10);
        out += ' ';
    }
    return out;
}

std::string activeMCodesText(std::span<const int32_t> codes, size_t first, size_t last) {
    std::string out;
    for (size_t i = first; i <= last && i < codes.size(); ++i)
        if (codes[i] >= 0)
            out += "M" + std::to_string(codes[i]) + ' ';
    return out;
}

std::string feedSpeedText(double feed, double speed) {
    return "F" + formatFixed(feed, 1) + " S" + formatFixed(speed, 1);
}

std::string workOriginText(int originIndex, const std::array<double, 6>& o, bool fromRecord) {
    // An index outside 1..CSNames.size() is clamped to the nearest name.
    const int index = std::clamp(originIndex, 1, static_cast<int>(CSNames.size()));
    // fromRecord changes only the separator after B and C.
    const std::string sep = fromRecord ? ":" : ": ";
    return " WCS " + std::string(CSNames[static_cast<size_t>(index - 1)]) +
           " : X:" + formatFixed(o[0], 3) + " Y:" + formatFixed(o[1], 3) +
           " Z:" + formatFixed(o[2], 3) + " A:" + formatFixed(o[3], 3) + " B" + sep +
           formatFixed(o[4], 3) + " C" + sep + formatFixed(o[5], 3);
}

// Red when any of X, Y, Z or A has a nonzero origin; B and C are not looked at.
bool workOriginShownRed(const std::array<double, 6>& o) {
    return o[0] != 0.0 || o[1] != 0.0 || o[2] != 0.0 || o[3] != 0.0;
}

std::string feedAndSpeedLine(double feed, int32_t feedOverride, double spindleMax,
                             uint8_t dacValue, int32_t spindleOverride) {
    // Example: spindleMax 24000, DAC 128, override 100 gives 12047; DAC 255 with override 120
    // would give 28800, capped at 24000.
    const double speed =
        std::min(spindleMax * dacValue / 255.0 * spindleOverride / 100.0, spindleMax);
    return "F= " + formatFixed(feed, 1) + " (OVR " + formatFixed(feed * feedOverride / 100.0, 1) +
           ") S=" + formatFixed(speed, 0);
}

std::optional<std::string> timeToEnd(double estimatedSeconds, double elapsedSeconds) {
    float remaining = static_cast<float>(estimatedSeconds - elapsedSeconds);
    // The negated comparison also turns away NaN. Example: 3725.9 s left gives 1 h, 2 min, 5 s,
    // "01:02:05".
    if (!(remaining >= 0))
        return std::nullopt;
    const int hours = static_cast<int>(std::trunc(remaining / 3600.0f));
    remaining -= static_cast<float>(hours) * 3600.0f;
    const int minutes = static_cast<int>(std::trunc(remaining / 60.0f));
    remaining -= static_cast<float>(minutes) * 60.0f;
    const int seconds = static_cast<int>(std::trunc(remaining));
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", hours, minutes, seconds);
    return std::string(text);
}

int32_t bufferPercent(int32_t commandsInBuffer) {
    // Five buffered commands make one percent: 250 gives 50, 500 or more gives 100, and a negative
    // count gives 0.
    return std::clamp(commandsInBuffer / 5, 0, 100);
}

} // namespace sparvel
