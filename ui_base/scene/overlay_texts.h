#pragma once
// The texts drawn over the 3D view, in the operator's language.

#include <cstdint>
#include <string>

namespace sparvel::scene {

// While the working cycle runs: "Ciclo 2 di 5".
std::string cycleText(int32_t cycleNumber, int32_t runs);
// While the scanner acquires points.
std::string scanText(int32_t samples, const std::string& samplesPerHour, double percentDone);
// Feed, feed override and spindle speed, as the status bar shows them.
std::string feedSpeedText(double feed, double overridePercent, double speed);

} // namespace sparvel::scene
