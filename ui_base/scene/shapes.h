#pragma once
// Geometry of the view's own objects, built once: cylinders for the tool,
// a disk for the work origin, the rotary-axis part, the floor grid, the axis
// cross and the edges of a box.

#include "toolpath/stl_mesh.h"

#include <vector>

namespace sparvel::scene {

// Along Z, centred on the origin.
TMeshObject cylinderMesh(float radius, float height, int sides = 24);
// In the XY plane at the origin, facing +Z.
TMeshObject diskMesh(float radius, int sides = 32);
// A rotary-axis part modelled along Y from the origin: a chuck body with
// three jaws, so that its turning can be seen.
TMeshObject rotaryPartMesh(float radius);

// Segments (node pairs) of a grid from min to max in X and Y at height z.
std::vector<TVector3f> gridLines(float xMin, float xMax, float yMin, float yMax, float step,
                                 float z);
// The twelve edges of a box.
std::vector<TVector3f> boxEdges(TVector3f min, TVector3f max);

} // namespace sparvel::scene
