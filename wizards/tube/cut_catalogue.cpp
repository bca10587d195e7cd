/*
 * Maps the catalogue picture to cells, each cell to its dialog and builder, and keeps the dialogs'
 * linked limits. A pointer position becomes a zero-based cell index, row × 4 + column. cellFields
 * turns the dialog's values into builder fields, and buildCell runs the builder that kCells lists
 * for that cell. The dialog models are reset by prepare before showing and by their ...Changed
 * methods after a field changes.
 */
#include "wizards/tube/cut_catalogue.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sparvel::tube {

const std::array<std::string_view, kCatalogueCells> TipiDiTaglio = {
    "Raccordo T 90° tubo diametro inferiore:Taglio",
    "Raccordo T 90° tubo diametro inferiore: Foro",
    "Raccordo T 45° tubo diametro inferiore: Taglio",
    "Raccordo T 45° tubo diametro inferiore: Foro",
    "Raccordo T 90° tubo diametro uguale:Taglio",
    "Raccordo T 90° tubo diametro uguale, Foro",
    "Raccordo T 45° tubo diametro uguale: Taglio",
    "Raccordo T 45° tubo diametro uguale: Foro",
    "Gomito 90°: Taglio 22.5 gradi",
    "Gomito 90°: Taglio 22.5 gradi doppio",
    "Raccordo Y: Taglio tubo superiore",
    "Raccordo Y: Taglio tubo inferiore",
};

namespace {

using enum CutDialog;
using enum CutBuilder;

// Indexed by cell in the order of TipiDiTaglio. No cell uses the Rectangle builder; buildRectangle
// reaches it instead.
constexpr std::array<CatalogueCell, kCatalogueCells> kCells = {{
    {Saddle, false, Intersection},
    {PipeHole, false, Hole},
    {Saddle, true, Intersection},
    {PipeHole, true, Hole},
    {PositionOnly, false, Intersection},
    {PositionOnly, false, Hole},
    {PositionOnly, false, Intersection},
    {PositionOnly, false, Hole},
    {Elbow, false, Angled},
    {Elbow, false, Angled},
    {PositionOnly, false, Biangled},
    {PositionOnly, false, Biangled},
}};

void checkCell(int cell) {
    if (cell < 0 || cell >= kCatalogueCells)
        throw std::out_of_range("catalogue cell");
}

void setLimits(NumberField& field, double limit) {
    // A pipe as wide as the room allows leaves none; a negative room would
    // turn the limits upside down.
    limit = std::max(limit, 0.0);
    field.min = -limit;
    field.max = limit;
    // With a room of 0 the field is disabled and its min and max are both 0.
    field.enabled = limit != 0;
}

} // namespace

std::optional<int> catalogueCellAt(int x, int y) {
    int row = 0;
    if (y >= 81 && y <= 170)
        row = 1;
    else if (y >= 171 && y <= 280)
        row = 2;
    else if (y >= 281 && y <= 380)
        row = 3;
    else
        return std::nullopt;
    // x has no outer bound: anything past 450 is column 4. Example: (200, 200) is row 2, column 2,
    // which is cell 5.
    const int column = x <= 150 ? 1 : x <= 300 ? 2 : x <= 450 ? 3 : 4;
    return (row - 1) * 4 + column - 1;
}

CatalogueFrame catalogueFrame(int cell) {
    checkCell(cell);
    const int row = cell / 4, column = cell % 4;
    // Example: cell 5 is row 1, column 1, framed at left 156 and top 178.
    return {column * 156, row * 114 + 64};
}

CatalogueCell catalogueCell(int cell) {
    checkCell(cell);
    return kCells[static_cast<size_t>(cell)];
}

bool NumberField::leave() {
    if (!hasLimits() || (value >= min && value <= max))
        return false;
    // Example: limits 1 to 80 and a value of 95 give 80 and true.
    value = std::clamp(value, min, max);
    return true;
}

void SaddleDialog::prepare(double tubeRadius, bool showAngle) {
    tubeRadius_ = tubeRadius;
    angleShown = showAngle;
    baseDiameter.min = 2 * tubeRadius;
    baseDiameter.max = 100000;
    // The base pipe may not be narrower than the tube; with radius 40 the diameter starts at 80 or
    // more.
    if (baseDiameter.value < baseDiameter.min)
        baseDiameter.value = baseDiameter.min;
    baseDiameterChanged();
}

void SaddleDialog::baseDiameterChanged() {
    // Radius 40 and a base of 100 allow an offset of ±10; the offset returns to 0 on every change.
    setLimits(offset, baseDiameter.value / 2 - tubeRadius_);
    offset.value = 0;
}

void HoleDialog::prepare(double tubeRadius, bool showAngle) {
    tubeRadius_ = tubeRadius;
    angleShown = showAngle;
    upperDiameter.min = 1;
    upperDiameter.max = 2 * tubeRadius;
    if (upperDiameter.value > upperDiameter.max)
        upperDiameter.value = upperDiameter.max;
    else if (upperDiameter.value < upperDiameter.min)
        upperDiameter.value = 2 * tubeRadius;
    upperDiameterChanged();
}

void HoleDialog::upperDiameterChanged() {
    // Radius 40 and an upper diameter of 60 leave 10 mm. At the tube's diameter the room is 0 and
    // both fields are disabled.
    room_ = tubeRadius_ - upperDiameter.value / 2;
    setLimits(offset, room_);
    setLimits(deform, room_);
    offset.value = 0;
    deform.value = 0;
}

void HoleDialog::share(double room, double used, NumberField& other) {
    // Offset and widening add up on one side of the hole whichever their signs:
    // together they must stay within the room, or the hole's edge runs off the
    // tube's flank and rays miss it.
    double left = room - std::abs(used);
    // Example: room 10 and offset -6 leave 4, so the widening is clamped to ±4; a used value past
    // the room zeroes it.
    if (left < 0) {
        other.value = 0;
        left = 0;
    }
    other.value = std::clamp(other.value, -left, left);
    setLimits(other, left);
}

void HoleDialog::offsetChanged() { share(room_, offset.value, deform); }
void HoleDialog::deformChanged() { share(room_, deform.value, offset); }

void RectangleDialog::prepare(double tubeRadius) {
    // The limit is one mm under the circumference, 250.33 for radius 40, so a clamped value passes
    // BuildRectangleCut's check.
    sizeY.max = 2 * kPi * static_cast<float>(tubeRadius) - 1;
}

std::optional<TubeSetup> SetupTube(double diameter, double length) {
    if (diameter == 0 || length == 0)
        return std::nullopt;
    // Example: diameter 60 and length 1200 give radius 30 and centre X 600.
    return TubeSetup{diameter / 2, length, length / 2};
}

TubeCutFields cellFields(int cell, const CellValues& v, double r) {
    checkCell(cell);
    TubeCutFields f;
    f.CutPositionX = v.positionX;
    // By default the other pipe has the tube's radius, so cells 4 to 7 build against a pipe as
    // wide as the tube.
    f.CutRadius = r;
    switch (cell) {
    case 0:
    case 2:
        f.CutRadius = v.diameter / 2;
        f.CutOffset = v.offset;
        // The dialog's angle is turned into the builders' angle: 45 stays 45, and 60 becomes 30.
        f.CutAngle = cell == 2 ? 90 - v.angle : 0;
        break;
    case 1:
    case 3:
        f.CutRadius = v.diameter / 2;
        f.CutOffset = v.offset;
        f.deformaY = v.deform;
        f.CutAngle = cell == 3 ? 90 - v.angle : 0;
        break;
    case 6:
    case 7:
        f.CutAngle = 45;
        break;
    case 8:
    case 9:
        f.CutAngle = v.angle;
        break;
    case 10:
        f.CutAngle = 22.5;
        f.secondCutAngle = 45;
        break;
    case 11:
        f.CutAngle = 22.5;
        f.secondCutAngle = 22.5;
        break;
    default: // 4 and 5: a pipe as wide as the tube, on its axis
        break;
    }
    return f;
}

CutResult buildCell(int cell, const CellValues& values, const TubeDimensions& tube) {
    const TubeCutFields f = cellFields(cell, values, tube.radius);
    // Only the Hole builder can return a message; the other builders return their cut with none.
    switch (catalogueCell(cell).builder) {
    case Angled:
        return {BuildAngledCut(f, tube.radius), {}};
    case Biangled:
        return {BuildBiangledCut(f, tube.radius), {}};
    case Intersection:
        return {BuildCutIntersection(f, tube.radius), {}};
    case Hole:
        return BuildHoleIntersection(f, tube);
    case Rectangle:
        break;
    }
    throw std::logic_error("catalogue cell without a builder");
}

CutResult buildRectangle(const RectangleDialog& dialog, double tubeRadius) {
    TubeCutFields f;
    f.CutPositionX = dialog.positionX.value;
    f.CutRadius = tubeRadius;
    return BuildRectangleCut(f, tubeRadius, dialog.sizeX.value, dialog.sizeY.value);
}

} // namespace sparvel::tube
