#pragma once
// What the operator sets in either drilling wizard, apart from where the holes
// are: the machining of one hole and the program around it.

#include <cstdint>

namespace sparvel::drilling {

// Indices of the mode list; the dialogs keep their list in this order.
enum class DrillingMode : int32_t {
    Simple = 0,
    Pause = 1,
    Increment = 2,
    ChipBreak = 3,
    Milled = 4
};
enum class RetractMode : int32_t { G98 = 0, G99 = 1 };
enum class Orientation : int32_t { CW = 0, CCW = 1 };

struct DrillingOptions {
    DrillingMode mode = DrillingMode::Simple;
    int32_t toolIndex = 0; // index in the tool list: tool number - 1
    RetractMode retractMode = RetractMode::G99;
    double depth = 0;      // mm; taken below Z 0 whatever its sign
    double safeHeight = 0; // mm above Z 0
    double feed = 0;
    double spindleSpeed = 0;
    double pause = 0; // s
    double increment = 0;
    double holeDiameter = 0;
    int32_t overlapPercent = 50;
    Orientation orientation = Orientation::CW;
    double plungeFeed = 0; // the milled hole's vertical feed
    bool coolant = false;
    double toolDiameter = 3.0;
};

// Which options each mode uses; the dialogs show exactly these.
struct ModeOptions {
    bool pause = false;
    bool increment = false;
    bool milling = false; // hole diameter, overlap, orientation, plunge feed
};
ModeOptions optionsOf(DrillingMode mode);

} // namespace sparvel::drilling
