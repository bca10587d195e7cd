#pragma once
// The cut builders: each turns the values the operator entered into a path of
// points on the tube's surface, stepping around the tube by an angle that gets
// finer as the other pipe gets larger.

#include "wizards/tube/tube_cut.h"

#include <optional>
#include <string>

namespace sparvel::tube {

// The values a catalogue cell sets before its builder runs (lengths in mm,
// angles in degrees).
struct TubeCutFields {
    double CutAngle = 0;
    double secondCutAngle = 0;
    double CutPositionX = 0;
    double CutRadius = 0; // the other pipe; the tube's own radius for elbows and windows
    double CutOffset = 0;
    double deformaY = 0;
};

// The tube and the bridges left in holes.
struct TubeDimensions {
    double radius = 40;
    double DimSupX = 0;
    double DimSupY = 0;
};

struct Cut {
    CutPath path;
    TCutInfo info;
};

// A builder's answer where it can refuse or change what was asked: `message`
// (translated) tells the operator why.
struct CutResult {
    std::optional<Cut> cut;
    std::string message;
};

// Angular step in degrees: 0.5 above 20 mm, 1 above 10, 2 above 5, else 4.
double GetCutResolution(double cutRadius);

// A plane inclined by CutAngle (a ring square to the axis at 0).
Cut BuildAngledCut(const TubeCutFields& f, double tubeRadius);
// Two half-planes at CutAngle and secondCutAngle meeting on y = 0.
Cut BuildBiangledCut(const TubeCutFields& f, double tubeRadius);
// A window sizeX along the tube and sizeY around its surface. Refused when
// sizeY reaches the whole circumference: the outline would cut the tube in two.
CutResult BuildRectangleCut(const TubeCutFields& f, double tubeRadius, double sizeX,
                            double sizeY);
// The tube end shaped to sit on a pipe of radius CutRadius.
Cut BuildCutIntersection(const TubeCutFields& f, double tubeRadius);
// The hole a pipe of radius CutRadius makes in the tube, with its supports.
CutResult BuildHoleIntersection(const TubeCutFields& f, const TubeDimensions& tube);

// Pulls the stretches of a hole outline at its +X and -X ends inwards by
// DimSupX over a width of DimSupY, leaving two bridges of material. The outline
// is points[startNode..endNode], stepped by GetCutResolution(cutRadius) from
// the +X end. False (outline unchanged) when the bridges would not fit in it.
bool AddSupports(std::vector<PointF>& points, size_t startNode, size_t endNode,
                 double cutRadius, double dimSupX, double dimSupY);

} // namespace sparvel::tube
