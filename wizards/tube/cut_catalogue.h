#pragma once
// The picture catalogue of cuts: which cell the pointer is over, which dialog a
// cell asks with, and the values that dialog hands to the cell's builder. The
// dialogs' fields and their linked limits are kept here as plain models so the
// widgets only mirror them.

#include "wizards/tube/cut_builders.h"

#include <array>
#include <optional>
#include <string_view>

namespace sparvel::tube {

inline constexpr int kCatalogueCells = 12;
// Names of the cells, shown in the status bar while the pointer is over one.
extern const std::array<std::string_view, kCatalogueCells> TipiDiTaglio;

// The cell under picture pixel (x, y); none above or below the three rows.
std::optional<int> catalogueCellAt(int x, int y);

// The highlight frame drawn around a hovered cell, in picture pixels.
struct CatalogueFrame {
    int left = 0;
    int top = 0;
    static constexpr int width = 129;
    static constexpr int height = 105;
    static constexpr int penWidth = 3;
};
CatalogueFrame catalogueFrame(int cell);

enum class CutDialog { PositionOnly, Saddle, PipeHole, Elbow, RectangularWindow };
enum class CutBuilder { Angled, Biangled, Rectangle, Intersection, Hole };

struct CatalogueCell {
    CutDialog dialog;
    bool angleShown; // Saddle and PipeHole show their angle only for the 45 degree T cells
    CutBuilder builder;
};
CatalogueCell catalogueCell(int cell);

// A numeric field of a dialog (three decimals). A field whose minimum and
// maximum are both 0 has no limits.
struct NumberField {
    double value = 0;
    double min = 0;
    double max = 0;
    bool enabled = true;

    bool hasLimits() const { return min != 0 || max != 0; }
    // The operator leaves the field: a value outside the limits becomes the
    // nearer limit. True when it did (the window beeps and keeps the focus).
    bool leave();
};

// FPC1: only the X position of the cut.
struct PositionOnlyDialog {
    NumberField positionX;
};

// FPC2: the saddle cut against a base pipe at least as wide as the tube.
struct SaddleDialog {
    NumberField positionX;
    NumberField baseDiameter;
    NumberField offset;
    NumberField angle{45, 15, 90};
    bool angleShown = false;

    // Before showing: the base pipe is at least the tube.
    void prepare(double tubeRadius, bool showAngle);
    // The base diameter changed: the offset may move the base pipe's axis as
    // far as the two radii differ.
    void baseDiameterChanged();

private:
    double tubeRadius_ = 40;
};

// FPC3: the hole of a joining pipe no wider than the tube.
struct HoleDialog {
    NumberField positionX;
    NumberField upperDiameter;
    NumberField offset;
    NumberField angle{45, 15, 90};
    NumberField deform;
    bool angleShown = false;

    void prepare(double tubeRadius, bool showAngle);
    void upperDiameterChanged();
    // Offset and widening share the room the radii leave: each change limits
    // the other.
    void offsetChanged();
    void deformChanged();

private:
    // The other field gets what `used` leaves of the room.
    static void share(double room, double used, NumberField& other);
    double tubeRadius_ = 40;
    double room_ = 0;
};

// FPC4: the elbow cut.
struct ElbowDialog {
    NumberField positionX;
    NumberField angle{22.5, 0, 75};
};

// FPC8: the rectangular window.
struct RectangleDialog {
    NumberField positionX;
    NumberField sizeX{10, 1, 100000};
    NumberField sizeY{10, 1, 100000};

    // The window may not reach round the whole tube: limits the entry about to
    // be made as well as the next ones.
    void prepare(double tubeRadius);
};

// FPC6 (Posizione and Duplica): a new X position, or a shift with `Relativo`.
struct PositionDialog {
    NumberField positionX;
    bool relative = false;

    // Shows 0 for a shift, else the selected path's position.
    void prepare(double pathPosition) { positionX.value = relative ? 0 : pathPosition; }
    void setRelative(bool on, double pathPosition) {
        relative = on;
        prepare(pathPosition);
    }
};

// The scene's tube for the settings' diameter and length: none while either
// is 0 (the scene keeps the tube it has).
struct TubeSetup {
    double radius = 40;
    double length = 1000;
    double centreX = 500; // the tube spans X from 0 to its length
};
std::optional<TubeSetup> SetupTube(double diameter, double length);

// What a cell's dialog returned on "Ok".
struct CellValues {
    double positionX = 0;
    double diameter = 0; // base (FPC2) or upper (FPC3) diameter
    double offset = 0;
    double angle = 0; // the dialog's angle field
    double deform = 0;
};

// The builder's inputs a cell sets from its dialog.
TubeCutFields cellFields(int cell, const CellValues& values, double tubeRadius);
// Runs the cell's builder.
CutResult buildCell(int cell, const CellValues& values, const TubeDimensions& tube);
// The button "Rettangolo".
CutResult buildRectangle(const RectangleDialog& dialog, double tubeRadius);

} // namespace sparvel::tube
