/*
 * Turns a compiled program's extents into what the operator sees: the size and centre of the feed
 * box, its X/Y/Z texts, a soft-limit flag per axis, and the length and time labels. Extents::of
 * reads the model, and SetContainer calls CheckSoftLimits once per axis. ShowDistanceTime stands
 * apart and only formats the totals passed to it.
 */
#include "ui_base/scene/work_extents.h"

#include "platform/numbers.h"
#include "toolpath/model/gcode_lines.h"
#include "toolpath/soft_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sparvel::scene {

Extents Extents::of(const TGCodeLines& model) {
    const TExtent& travel = model.Travel();
    // of always fills travel, so the limit checks on extents made here use the machine travel
    // rather than the drawn boxes.
    return {toVec(model.MinExtent()), toVec(model.MaxExtent()), toVec(model.MinExtentT()),
            toVec(model.MaxExtentT()), Extents::Box{toVec(travel.min), toVec(travel.max)}};
}

bool CheckSoftLimits(const Extents& e, const ConfigSnapshot& config, int axis) {
    // Without travel, the range spans both the feed and the rapid boxes on this axis.
    const double lower = e.travel ? e.travel->min[axis] : std::min(e.min[axis], e.rapidMin[axis]);
    const double upper = e.travel ? e.travel->max[axis] : std::max(e.max[axis], e.rapidMax[axis]);
    const TAxis& limits = config.Axis[static_cast<size_t>(axis)];
    return leavesSoftLimits(lower, upper, limits.MinLim, limits.MaxLim);
}

Container SetContainer(const Extents& e, const ConfigSnapshot& config) {
    Container c;
    // A program without feed moves has an empty box: no size, not a huge negative one.
    for (int axis = 0; axis < 3; ++axis) {
        // An axis where min > max keeps the size and centre it was constructed with.
        if (e.min[axis] <= e.max[axis]) {
            c.size[axis] = e.max[axis] - e.min[axis];
            c.centre[axis] = e.min[axis] + c.size[axis] * 0.5;
        }
    }
    static constexpr const char* kLetters[3] = {"X: ", "Y: ", "Z: "};
    for (int axis = 0; axis < 3; ++axis) {
        const auto i = static_cast<size_t>(axis);
        // For example, a size of 120 gives "X: 120.00".
        c.texts[i] = kLetters[i] + formatFixed(c.size[axis], 2);
        c.outOfLimits[i] = CheckSoftLimits(e, config, axis);
        // One axis out of limits is enough to mark the whole file.
        c.FileOutOfLimits = c.FileOutOfLimits || c.outOfLimits[i];
    }
    return c;
}

std::optional<DistanceTime> ShowDistanceTime(double totalTime, double fixedTime,
                                             double totalDistance) {
    if (std::isinf(totalTime))
        return std::nullopt;
    DistanceTime d;
    const double sum = totalTime + fixedTime;
    // A negative sum is shown as 0.
    d.EstimatedTime = sum > 0 ? sum : 0;
    // Each part is truncated: 3725 s gives 1 h, then (3725 − 3600) / 60 → 2 min, then 5 s, so
    // "01:02:05".
    const float t = static_cast<float>(d.EstimatedTime);
    const auto hours = static_cast<int>(std::trunc(t / 3600.0f));
    const auto minutes = static_cast<int>(std::trunc((t - hours * 3600.0f) / 60.0f));
    const auto seconds = static_cast<int>(std::trunc(t - hours * 3600.0f - minutes * 60.0f));
    char buf[64];
    // %.2d pads to at least two digits; 100 hours or more prints more digits.
    std::snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", hours, minutes, seconds);
    d.estimatedTimeText = buf;
    d.pathLengthText = formatFixed(totalDistance, 1) + " mm";
    return d;
}

} // namespace sparvel::scene
