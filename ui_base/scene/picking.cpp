/*
 * Projects each visible object's segments to screen pixels and keeps the closest one within the
 * tolerance, letting depth settle distances within half a pixel of the best. The distance is
 * measured to the segment itself, so an end counts as a point.
 */
#include "ui_base/scene/picking.h"

#include "toolpath/model/gcode_lines.h"

#include <algorithm>
#include <cmath>

namespace sparvel::scene {

double distanceToSegment(double px, double py, ScreenPoint a, ScreenPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // t places the foot of the perpendicular along a-b; a zero-length segment is measured from a.
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

std::optional<PickHit> pickObject(TGCodeLines& model, const Camera& camera, Viewport vp,
                                  const Mat4& workPart, double x, double y, double tolerancePx) {
    const Mat4 toScreen = camera.viewProjection(vp) * workPart;
    const auto project = [&](TVector3f p) -> std::optional<ScreenPoint> {
        const Vec4 c = toScreen * Vec4{p.x, p.y, p.z, 1};
        // A point at or behind the camera plane has no screen position, so its segment is skipped.
        if (c.w <= 0)
            return std::nullopt;
        // Clip coordinates to pixels with y flipped to grow downward; depth goes from -1..1 to
        // 0..1.
        return ScreenPoint{(c.x / c.w + 1) / 2 * vp.width, (1 - c.y / c.w) / 2 * vp.height,
                           (c.z / c.w + 1) / 2};
    };
    std::optional<PickHit> best;
    double bestDepth = 2;
    for (int32_t i = 0; i < model.BlockCount(); ++i) {
        const TNCGraphObject o = model.Blocks(i);
        const LineSet* lines = o.Lines();
        const TGraphicTool* tool = o.Tool();
        if (!lines || !tool || !tool->Visible() || !lines->Visible)
            continue;
        for (int32_t n = o.StartN(); n + 1 <= o.EndN(); n += 2) {
            const auto a = project(lines->node(n));
            const auto b = project(lines->node(n + 1));
            if (!a || !b)
                continue;
            const double d = distanceToSegment(x, y, *a, *b);
            const double depth = std::min(a->depth, b->depth);
            if (d > tolerancePx)
                continue;
            // Example: with the best at 3.0 px, a hit at 2.4 px wins outright, and one at 2.6 px
            // wins only if it is nearer the camera.
            if (!best || d < best->distancePx - 0.5 ||
                (d <= best->distancePx + 0.5 && depth < bestDepth)) {
                best = PickHit{i, o.NCLine(), d};
                bestDepth = depth;
            }
        }
    }
    return best;
}

} // namespace sparvel::scene
