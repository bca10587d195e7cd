/*
 * Writes the tube program as G-code lines. Cuts are taken by X position, and each cut starts with
 * a comment line. With the A axis, a cut gets a rapid move to pierce height, torch on, a descent
 * to cut height, one feed move per later point, and torch off; the A angle is kept unwrapped in
 * currentAngle_ across cuts. Without the A axis, the angle becomes a Y distance instead. The
 * piston can switch on only with the first cut, and it is switched off once at the end.
 */
#include "wizards/tube/tube_gcode.h"

#include "platform/numbers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace sparvel::tube {

namespace {

// A value that rounds to zero is written as zero: the points at the top of the
// tube come out of the trigonometry a hair below it.
std::string fixed(double v, int decimals) {
    std::string text = formatFixed(v, decimals);
    // If -0.0004 formats as "-0.000", the text has only signs, zeros and points, so the sign is
    // dropped and it becomes "0.000".
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}
std::string f3(double v) { return fixed(v, 3); }
std::string f2(double v) { return fixed(v, 2); }

const char* prefix(TCutType type) {
    switch (type) {
    case TCutType::ctright:
        return "(Taglio dritto. Quota ";
    case TCutType::ctCut:
        return "(Taglio raccordo. Quota ";
    case TCutType::ctHole:
        return "(Foro raccordo. Quota ";
    case TCutType::ctanglecut:
        return "(Taglio angolato. Quota ";
    case TCutType::ctRectangle:
        return "(Rettangolo. Quota ";
    }
    return "(";
}

// The shorter way round from one angle to the next.
double shortestDelta(double delta) {
    // The delta must lie within one turn either way. For example, going from 170 to -170 gives
    // -340, which becomes +20.
    if (delta < -180)
        delta += 360;
    else if (delta > 180)
        delta -= 360;
    return delta;
}

std::vector<OutputPoint> outputPoints(const CutPath& path) {
    std::vector<OutputPoint> out;
    out.reserve(path.points.size());
    for (const PointF& p : path.points)
        out.push_back(outputPoint(path, p));
    return out;
}

} // namespace

std::string PrintInfo(const CutPath& path, const TCutInfo& info, int AAxisAlong) {
    return std::string(prefix(info.ctype)) + (AAxisAlong == 0 ? "X" : "Y") + "=" +
           f3(path.xPosition) + ")";
}

double GetFeed(const TPipeCutSettings& pipe, double tubeRadius) {
    // Worked example: with Feed 1000, YDist 360 and radius 10, the result is 1000 * 360 / (2 * pi
    // * 10), about 5729.6.
    return pipe.Feed * pipe.YDist / (2 * kPi * tubeRadius);
}

std::vector<size_t> cutOrder(const TubeCutList& cuts, bool reverse) {
    std::vector<size_t> order(cuts.CutCount());
    std::iota(order.begin(), order.end(), size_t{0});
    // Cuts go from the highest X down. stable_sort keeps creation order for equal X, and reversing
    // also flips the order of those ties.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return cuts.path(a).xPosition > cuts.path(b).xPosition;
    });
    if (reverse)
        std::reverse(order.begin(), order.end());
    return order;
}

double reduceAngle(double degrees) {
    // The angle is reduced in float. Subtracting trunc(v / 360) * 360 keeps the sign, and the
    // result is then folded into -180 to 180: 540 gives 180, -400 gives -40, and 190 gives -170.
    float v = static_cast<float>(degrees);
    v -= std::trunc(v / 360.0f) * 360.0f;
    if (v > 180.0f)
        v -= 360.0f;
    else if (v < -180.0f)
        v += 360.0f;
    return v;
}

void TubeGCodeGenerator::torchOn(bool pistone) {
    const TPipeCutSettings& p = s_.pipe;
    if (pistone) {
        add(p.CMPistoneON);
        if (p.TPistone > 0)
            add("G04P" + f3(p.TPistone));
    }
    add(p.CMTorciaON);
    if (!p.CMPostTorch.empty())
        add(p.CMPostTorch);
    if (p.TSfondamento > 0)
        add("G04P" + f3(p.TSfondamento));
}

bool TubeGCodeGenerator::skipped(const std::vector<std::string>& axial, size_t i) {
    // Compared after the transform on all three: a rolled cut's stored x differs
    // from the x it is cut at. And compared as written, since the roll leaves
    // rounding noise on points that lie on one line of the wall.
    return i + 1 < axial.size() && axial[i] == axial[i - 1] && axial[i + 1] == axial[i];
}

std::optional<TubeGCodeGenerator::CutPoints> TubeGCodeGenerator::begin(const CutPath& path,
                                                                       const TCutInfo& info) {
    add(PrintInfo(path, info, s_.AAxisAlong));
    // A path without points (every ray missed) leaves the torch off.
    if (path.points.empty())
        return std::nullopt;
    CutPoints c;
    c.out = outputPoints(path);
    for (const OutputPoint& p : c.out)
        c.axial.push_back(f3(p.axial));
    return c;
}

void TubeGCodeGenerator::writePoints(const CutPoints& c, const std::string& letter,
                                     const std::function<std::string(size_t)>& rotary) {
    for (size_t i = 1; i < c.out.size(); ++i) {
        // The rotary value advances for every point, written or not.
        const std::string value = rotary(i);
        if (!skipped(c.axial, i))
            add(letter + c.axial[i] + " " + value);
    }
    add(s_.pipe.CMTorciaOFF);
}

void TubeGCodeGenerator::GenerateGCodeXA(const CutPath& path, const TCutInfo& info,
                                         bool pistone) {
    const auto c = begin(path, info);
    if (!c)
        return;
    const TPipeCutSettings& p = s_.pipe;
    const double tubeRadius = s_.tubeRadius;
    auto advance = [&](double angle) {
        // The angle is compared against currentAngle_ reduced to the range -180 to 180, so A stays
        // continuous. For example, at 370 (reduced to 10), a point at -170 gives a delta of -180
        // and A becomes 190.
        currentAngle_ += shortestDelta(angle - reduceAngle(currentAngle_));
    };
    advance(c->out[0].angleDeg);
    const std::string pierceZ = f3(tubeRadius + p.Altezzasfondamento);
    if (s_.AAxisAlong == 0)
        add("G0 X" + c->axial[0] + " Y0 Z" + pierceZ + " A" + f3(currentAngle_));
    else
        add("G0 X0 Y" + c->axial[0] + " Z" + pierceZ + " A" + f3(currentAngle_));
    torchOn(pistone);
    add("G1 Z" + f3(tubeRadius + p.AltezzaTaglio) + " F" + f2(p.FeedSF));
    add("F" + f2(p.Feed));
    writePoints(*c, s_.AAxisAlong == 0 ? "X" : "Y", [&](size_t i) {
        advance(c->out[i].angleDeg);
        return "A" + f3(currentAngle_);
    });
}

void TubeGCodeGenerator::GenerateGcodeXY(const CutPath& path, const TCutInfo& info,
                                         bool pistone) {
    const auto c = begin(path, info);
    if (!c)
        return;
    const TPipeCutSettings& p = s_.pipe;
    const double mmPerDegree = p.YDist / 360;
    // Y starts from the first point's absolute angle and then adds short-way steps. With YDist
    // 360, going from -170 to 170 moves Y by -20, not +340.
    double y = mmPerDegree * c->out[0].angleDeg;
    add("G0 X" + c->axial[0] + " Y" + f3(y));
    torchOn(pistone);
    add("G1 F" + f2(GetFeed(p, s_.tubeRadius)));
    writePoints(*c, "X", [&](size_t i) {
        y += mmPerDegree * shortestDelta(c->out[i].angleDeg - c->out[i - 1].angleDeg);
        return "Y" + f3(y);
    });
}

std::vector<std::string> generateTubeProgram(const TubeCutList& cuts,
                                             const TubeGCodeSettings& settings) {
    TubeGCodeGenerator generator(settings);
    bool first = true;
    // first is cleared after every cut, including a path without points that wrote only its
    // comment line; in that case no cut switches the piston on.
    for (const size_t index : cutOrder(cuts, settings.pipe.ReverseOrder)) {
        if (settings.pipe.PipeCutUseAAxis)
            generator.GenerateGCodeXA(cuts.path(index), cuts.info(index), first);
        else
            generator.GenerateGcodeXY(cuts.path(index), cuts.info(index), first);
        first = false;
    }
    std::vector<std::string> lines = generator.lines();
    // The piston-off command ends the program even when there are no cuts.
    lines.push_back(settings.pipe.CMPistoneOFF);
    return lines;
}

std::string generateTubeProgramText(const TubeCutList& cuts, const TubeGCodeSettings& settings) {
    std::string text;
    for (const std::string& line : generateTubeProgram(cuts, settings)) {
        text += line;
        // Every line ends with a newline, the last one included.
        text += '\n';
    }
    return text;
}

} // namespace sparvel::tube
