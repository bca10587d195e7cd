#pragma once
// Which move of the toolpath lies under a point of the view: the drawn
// segments of the visible tools are projected and the nearest within a few
// pixels wins (the nearer to the camera on a tie).

#include "ui_base/scene/camera.h"

#include <cstdint>
#include <optional>

namespace sparvel {
class TGCodeLines;
}

namespace sparvel::scene {

struct PickHit {
    int32_t object = -1; // index in the model's objects
    int32_t line = 0;    // its source line
    double distancePx = 0;
};

// Pixels from (px, py) to the screen segment a-b.
double distanceToSegment(double px, double py, ScreenPoint a, ScreenPoint b);

// `workPart` places the toolpath in the world (the rotary turn of the part).
std::optional<PickHit> pickObject(TGCodeLines& model, const Camera& camera, Viewport vp,
                                  const Mat4& workPart, double x, double y,
                                  double tolerancePx = 5);

} // namespace sparvel::scene
