/*
 * Turns the points of a scan into a triangle mesh and writes it with the point file.
 * ScanMeshBuilder keeps one open row of slots and the last closed row; addPoint stores each point
 * in the open row until a point lies beyond it, then SaveRow fills single gaps and joins the row
 * to the previous one with two triangles per pair of slots, and rows the probe skipped are
 * prepared and saved empty so the surface stays joined. Points must arrive in row order: a point
 * behind the open row is neither stored nor counted. finish closes the last row, and
 * WriteScanFiles builds the mesh, writes both files and names in one message each file that
 * failed.
 */
#include "wizards/scanner/scan_mesh.h"

#include "platform/numbers.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <cmath>

namespace sparvel::scanner {
namespace {

// In millimetres, the unit of both point coordinates and CurrentRow.
constexpr double kRowTolerance = 0.001;

// -1, 0 or 1 with equality within the tolerance.
int compareWithin(double a, double b) {
    if (std::abs(a - b) <= kRowTolerance)
        return 0;
    return a < b ? -1 : 1;
}

} // namespace

ScanMeshBuilder::ScanMeshBuilder(const ScanLayout& layout) : layout_(layout) {
    rowPos_ = layout_.rowOrigin;
    // Steps divided by steps per millimetre give the row in millimetres; for example 2000 steps at
    // 400 steps/mm puts the row at 5 mm.
    CurrentRow = rowPos_ / layout_.rowResolution;
    // The first row is prepared here so that current_ has its slots before the first point
    // arrives.
    PrepareRow();
}

int32_t ScanMeshBuilder::slotCount() const {
    // The board touches columns 0, 2, 4...: one more when the count is odd.
    return std::max(0, (layout_.columnCount + 1) / 2);
}

double ScanMeshBuilder::columnSpacingMm() const {
    // One slot spans two scan columns; for example a column step of 40 at 400 steps/mm gives 0.1
    // mm per column and 0.2 mm per slot.
    return 2.0 * layout_.columnStep / layout_.columnResolution;
}

void ScanMeshBuilder::PrepareRow() {
    const float z0 = static_cast<float>(layout_.zOrigin);
    // Every slot starts unfilled; the closed row has already been copied to previous_ by SaveRow.
    current_.assign(static_cast<size_t>(slotCount()), MeshSlot{});
    for (size_t n = 0; n < current_.size(); ++n) {
        // Each slot gets its raster position and the start height, so a slot that never receives a
        // point still has a place in the mesh.
        const float column = static_cast<float>(n * columnSpacingMm() + layout_.columnOrigin);
        const float row = static_cast<float>(CurrentRow);
        current_[n].p = layout_.scanAxis == 0 ? TVector3f{column, row, z0}
                                              : TVector3f{row, column, z0};
    }
}

int ScanMeshBuilder::InsertPoint(TVector3f p) {
    // Points off the open row are not stored here; the sign tells addPoint whether the row is
    // over.
    const int r = compareWithin(rowCoordinate(p), CurrentRow);
    if (r != 0)
        return r;
    // The column position is turned into a slot number, for example 0.41 mm past the origin at 0.2
    // mm per slot gives 2.05, rounded to slot 2.
    const double index = (columnCoordinate(p) - layout_.columnOrigin) / columnSpacingMm();
    const auto slot = tryRoundSingle(index);
    // A later point in the same slot replaces the earlier one; a value that does not round or
    // falls outside the row counts as skipped.
    if (slot && *slot >= 0 && *slot < static_cast<int32_t>(current_.size()))
        current_[static_cast<size_t>(*slot)] = {p, true};
    else
        ++skipped_; // off the raster: in the point file only
    return 0;
}

void ScanMeshBuilder::SaveRow() {
    std::vector<MeshSlot>& row = current_;
    // When the first two slots both received points, the first takes the height of the second.
    if (row.size() >= 2 && row[0].filled && row[1].filled)
        row[0].p.z = row[1].p.z;
    // Only a single empty slot between two filled ones is filled, with their mean: heights 1.0,
    // empty, 2.0 give 1.5; two empty slots in a row keep the start height.
    for (size_t n = 1; n + 2 < row.size(); ++n) {
        if (row[n].filled && row[n + 2].filled && !row[n + 1].filled) {
            row[n + 1].p.z = (row[n].p.z + row[n + 2].p.z) / 2;
            row[n + 1].filled = true;
        }
    }
    // Counts every closed row, including empty rows that addPoint closes.
    ++rowCounter_;
    // The first row has no neighbour and yields no triangles; previous_ takes a copy because
    // PrepareRow rebuilds current_.
    if (hasPrevious_)
        GenerateMesh(previous_, row);
    previous_ = row;
    hasPrevious_ = true;
}

void ScanMeshBuilder::advanceRow() {
    // The row position is kept in whole steps and divided afresh, so no rounding error builds up
    // over many rows.
    rowPos_ += layout_.rowStep;
    CurrentRow = rowPos_ / layout_.rowResolution;
}

void ScanMeshBuilder::addPoint(TVector3f p) {
    // Zero means stored or skipped in the open row; a negative result means the point lies behind
    // it and is dropped.
    if (InsertPoint(p) <= 0)
        return;
    SaveRow();
    advanceRow();
    // With a step of zero or less the row would never reach the point, so the loop runs only for a
    // positive step.
    if (layout_.rowStep > 0) {
        // Rows the probe found nothing in still join their neighbours.
        while (compareWithin(CurrentRow, rowCoordinate(p)) < 0) {
            PrepareRow();
            SaveRow();
            advanceRow();
        }
    }
    PrepareRow();
    // The point that ended the row goes into the new one; its result is not checked, so a point
    // that lies within no row's tolerance stays out of the mesh.
    InsertPoint(p);
}

TMeshObject ScanMeshBuilder::finish() {
    // The last row has no following point to close it, so it is saved here.
    SaveRow();
    return std::move(mesh_);
}

void ScanMeshBuilder::addTriangle(TVector3f a, TVector3f b, TVector3f c) {
    // Each triangle gets three vertices of its own with one shared normal, so the mesh is
    // flat-shaded; the order of a, b and c sets the normal's side.
    const TVector3f normal = triangleNormal(a, b, c);
    for (TVector3f v : {a, b, c}) {
        mesh_.Vertices.push_back(v);
        mesh_.Normals.push_back(normal);
    }
}

void ScanMeshBuilder::GenerateMesh(const std::vector<MeshSlot>& rowa,
                                   const std::vector<MeshSlot>& rowb) {
    // Both turn the same way, so every face points up out of the surface.
    for (size_t n = 0; n + 1 < rowa.size() && n + 1 < rowb.size(); ++n) {
        if (layout_.scanAxis == 0) {
            addTriangle(rowa[n].p, rowa[n + 1].p, rowb[n].p);
            addTriangle(rowa[n + 1].p, rowb[n + 1].p, rowb[n].p);
        } else {
            addTriangle(rowa[n].p, rowb[n].p, rowa[n + 1].p);
            addTriangle(rowa[n + 1].p, rowb[n].p, rowb[n + 1].p);
        }
    }
}

TMeshObject BuildScanMesh(std::span<const TVector3f> points, const ScanLayout& layout) {
    ScanMeshBuilder builder(layout);
    for (TVector3f p : points)
        builder.addPoint(p);
    return builder.finish();
}

std::string PointFileText(std::span<const TVector3f> points) {
    std::string text;
    // About 28 characters per point, so the text is rarely reallocated.
    text.reserve(points.size() * 28);
    for (size_t i = 0; i < points.size(); ++i) {
        // The separator goes between lines only, so the file has no line break after its last
        // point.
        if (i > 0)
            text += "\r\n";
        text += formatFixed(points[i].x, 3);
        text += ' ';
        text += formatFixed(points[i].y, 3);
        text += ' ';
        text += formatFixed(points[i].z, 3);
    }
    return text;
}

std::filesystem::path PointFileName(const std::filesystem::path& stlName) {
    std::filesystem::path name = stlName;
    // "scan.stl" becomes "scan.asc"; a name without an extension gets ".asc" appended.
    name.replace_extension(".asc");
    return name;
}

ScanSaveResult WriteScanFiles(std::span<const TVector3f> points, const ScanLayout& layout,
                              const std::filesystem::path& stlName) {
    ScanSaveResult result;
    result.mesh = BuildScanMesh(points, layout);
    const std::filesystem::path ascName = PointFileName(stlName);
    std::string failed;
    // The STL is still written when the point file fails, and the mesh is returned either way.
    if (!tryWriteFileAtomically(ascName, PointFileText(points)))
        failed = ascName.string();
    // Only the fact of a failure is used; the returned error itself is not shown.
    if (auto error = TGLSTLVectorFile::SaveToFile(stlName, {result.mesh})) {
        if (!failed.empty())
            failed += ", ";
        failed += stlName.string();
    }
    if (!failed.empty())
        result.error = _("The scan could not be saved to:") + " " + failed;
    return result;
}

} // namespace sparvel::scanner
