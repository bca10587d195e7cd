#pragma once
// The G-code of all cuts for a plasma torch over a rotating tube: either a
// rotary A axis (the tube along X or along Y) or the Y axis driving the
// rotation. The text goes to the end of the main window's editor.

#include "config/settings/program_settings.h"
#include "wizards/tube/tube_cut_list.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::tube {

struct TubeGCodeSettings {
    TPipeCutSettings pipe;
    int AAxisAlong = 0; // the configuration's: 0 the tube lies along X, else along Y
    // The tube the cuts were built on: the heights stand above its surface and
    // the Y-as-rotary feed turns round it. The settings' diameter may have
    // changed since without the cuts being built again.
    double tubeRadius = 40;
};

// "(Taglio dritto. Quota X=100.000)": the kind, the axial letter and the position.
std::string PrintInfo(const CutPath& path, const TCutInfo& info, int AAxisAlong);
// Y-as-rotary feed: the cutting speed along the surface turned into Y travel.
double GetFeed(const TPipeCutSettings& pipe, double tubeRadius);
// Indices of the cuts in the order they are cut: from high X to low X, or
// from low to high with `reverse`; cuts at one X keep their creation order.
std::vector<size_t> cutOrder(const TubeCutList& cuts, bool reverse);
// -180 to 180: whole turns off, then one more when beyond half a turn; in
// single precision, as the running angle has always been reduced.
double reduceAngle(double degrees);

class TubeGCodeGenerator {
public:
    explicit TubeGCodeGenerator(TubeGCodeSettings settings) : s_(std::move(settings)) {}

    // One cut with the rotary A axis; the angle runs on from the previous cut.
    void GenerateGCodeXA(const CutPath& path, const TCutInfo& info, bool pistone);
    // One cut with Y as the rotary axis; Y starts from the cut's own first angle.
    void GenerateGcodeXY(const CutPath& path, const TCutInfo& info, bool pistone);

    double CurrentAngle() const { return currentAngle_; }
    const std::vector<std::string>& lines() const { return lines_; }

private:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    void torchOn(bool pistone);
    // Whether point i repeats the axial place of the points on both sides: its
    // line would move nothing along the tube and only the rotation advances.
    static bool skipped(const std::vector<std::string>& axial, size_t i);

    // A cut's points as the machine sees them, and their axial places as written.
    struct CutPoints {
        std::vector<OutputPoint> out;
        std::vector<std::string> axial;
    };
    // The comment line; then the points, none for a path without any.
    std::optional<CutPoints> begin(const CutPath& path, const TCutInfo& info);
    // Points 1 on, each "<letter><axial> <rotary(i)>" unless skipped, then torch off.
    void writePoints(const CutPoints& c, const std::string& letter,
                     const std::function<std::string(size_t)>& rotary);

    TubeGCodeSettings s_;
    double currentAngle_ = 0;
    std::vector<std::string> lines_;
};

// The program of every cut in order, the piston raised at the end. One line a
// string.
std::vector<std::string> generateTubeProgram(const TubeCutList& cuts,
                                             const TubeGCodeSettings& settings);
// The same as the text appended to the editor, each line ended by a line feed.
std::string generateTubeProgramText(const TubeCutList& cuts, const TubeGCodeSettings& settings);

} // namespace sparvel::tube
