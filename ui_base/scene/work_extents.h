#pragma once
// What a compile tells the operator about the work: the extents box of the
// feed moves with its three lengths, whether the feed or rapid moves leave the
// soft limits (per axis), and the path length and estimated time.

#include "config/config_snapshot.h"
#include "ui_base/scene/vec_math.h"

#include <array>
#include <optional>
#include <string>

namespace sparvel {
class TGCodeLines;
}

namespace sparvel::scene {

struct Extents {
    Vec3 min, max; // feed moves, as drawn
    Vec3 rapidMin, rapidMax;
    // Where the machine's X, Y and Z travel, feed and rapid moves together, in
    // machine coordinates (the tool length offset on Z included): this and
    // not the drawing of the tool's tip is what the soft limits bound.
    // Without it, the drawn boxes.
    struct Box {
        Vec3 min, max;
    };
    std::optional<Box> travel;

    static Extents of(const TGCodeLines& model);
};

// The box of the feed moves and its texts ("X: 120.00"); an axis whose feed or
// rapid moves travel beyond its soft limits is out (its text red).
struct Container {
    Vec3 centre, size;
    std::array<std::string, 3> texts;
    std::array<bool, 3> outOfLimits{};
    bool FileOutOfLimits = false;
};

// True when the moves leave the soft limits of axis 0 X, 1 Y or 2 Z.
bool CheckSoftLimits(const Extents& e, const ConfigSnapshot& config, int axis);
Container SetContainer(const Extents& e, const ConfigSnapshot& config);

// The two labels below the view and the estimate they are made of.
struct DistanceTime {
    double EstimatedTime = 0; // seconds
    std::string estimatedTimeText; // "hh:mm:ss"
    std::string pathLengthText;    // "123.4 mm"
};
// nullopt when the total time is infinite: the labels keep their texts.
std::optional<DistanceTime> ShowDistanceTime(double totalTime, double fixedTime,
                                             double totalDistance);

} // namespace sparvel::scene
