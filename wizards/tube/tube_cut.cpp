/*
 * Turns a path's 2D points into 3D by rolling them about Z and then rotating them about the tube
 * axis; the output and scene forms then add the path's X position.
 */
#include "wizards/tube/tube_cut.h"

#include <cmath>

namespace sparvel::tube {

Vec3 transformPoint(const CutPath& path, PointF point) {
    Vec3 p = point.toVec();
    if (path.roll != 0)
        p = rotateAboutZ(p, radians(-path.roll));
    if (path.rotation != 0)
        p = rotateAboutX(p, radians(path.rotation));
    return p;
}

OutputPoint outputPoint(const CutPath& path, PointF point) {
    const Vec3 p = transformPoint(path, point);
    // With atan2(y, z), a point on +Z is at 0 degrees.
    return {p, p.x + path.xPosition, degrees(std::atan2(p.y, p.z))};
}

Vec3 scenePoint(const CutPath& path, PointF point) {
    Vec3 p = transformPoint(path, point);
    p.x += path.xPosition;
    return p;
}

} // namespace sparvel::tube
