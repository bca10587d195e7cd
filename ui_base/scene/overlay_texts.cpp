#include "ui_base/scene/overlay_texts.h"

#include "platform/translation.h"

#include <cstdio>
#include <vector>

namespace sparvel::scene {

namespace {

template <class... Args> std::string format(const std::string& pattern, Args... args) {
    const int n = std::snprintf(nullptr, 0, pattern.c_str(), args...);
    if (n < 0)
        return pattern;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), pattern.c_str(), args...);
    return buf.data();
}

} // namespace

std::string cycleText(int32_t cycleNumber, int32_t runs) {
    return format(_("Ciclo %d di %d"), cycleNumber, runs);
}

std::string scanText(int32_t samples, const std::string& samplesPerHour, double percentDone) {
    // The first rate comes a second after the scan starts; until then the
    // line goes without it rather than with an empty "( points/hour)".
    if (samplesPerHour.empty())
        return format(_("3D Scan: %d punti acquisiti %.1f%% Completato"), samples, percentDone);
    return format(_("3D Scan: %d punti acquisiti (%s punti/ora) %.1f%% Completato"), samples,
                  samplesPerHour.c_str(), percentDone);
}

std::string feedSpeedText(double feed, double overridePercent, double speed) {
    return format(std::string("F= %.1f (OVR %.1f) S=%.0f"), feed, overridePercent, speed);
}

} // namespace sparvel::scene
