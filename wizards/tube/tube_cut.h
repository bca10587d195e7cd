#pragma once
// One cut on the tube: its kind, its path of points in its own frame and where
// it sits. The tube's axis is X; a path's origin lies on that axis at the cut's
// X position.

#include "wizards/tube/tube_vector.h"

#include <cstdint>
#include <vector>

namespace sparvel::tube {

enum class TCutType : uint8_t {
    ctright = 0,     // straight cut square to the axis
    ctCut = 1,       // saddle cut of the tube end against another pipe
    ctHole = 2,      // hole where another pipe joins
    ctanglecut = 3,  // cut in one inclined plane or two half-planes
    ctRectangle = 4, // rectangular window in the wall
};

struct TCutInfo {
    TCutType ctype = TCutType::ctright;
    double angle = 0; // degrees
    bool operator==(const TCutInfo&) const = default;
};

struct CutPath {
    std::vector<PointF> points;
    float xPosition = 0;
    double rotation = 0; // degrees about the tube axis
    double roll = 0;     // degrees about Z: 180 mirrors the cut end for end
    bool operator==(const CutPath&) const = default;
};

// A point as the machine sees it: rolled, then rotated about the tube axis.
struct OutputPoint {
    Vec3 p;          // transformed, in the path frame
    double axial;    // p.x + the path's X position
    double angleDeg; // around the tube, -180 to 180
};

Vec3 transformPoint(const CutPath& path, PointF point);
OutputPoint outputPoint(const CutPath& path, PointF point);
// Where the scene shows a point of the path (the start marker, picking).
Vec3 scenePoint(const CutPath& path, PointF point);

} // namespace sparvel::tube
