#pragma once
// The end of a scan: the point file ("x y z" in millimetres, one point a
// line) and the triangle mesh built row by row from the received points.
//
// A mesh row has one slot for every column the probe touches (every second
// scan column). Whether a slot received a point is a flag of its own: a real
// point may lie exactly at the start height, and it is kept as measured. A
// single missing point between two received ones takes their mean height;
// other empty slots stay at the start height.

#include "toolpath/stl_mesh.h"
#include "toolpath/vector3f.h"
#include "wizards/scanner/scan_plan.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sparvel::scanner {

struct MeshSlot {
    TVector3f p;
    bool filled = false;
};

class ScanMeshBuilder {
public:
    explicit ScanMeshBuilder(const ScanLayout& layout);

    // Feeds the points in arrival order.
    void addPoint(TVector3f p);
    // Closes the last row and hands over the mesh.
    TMeshObject finish();

    // --- the row steps, for tests ---
    void PrepareRow();
    // -1 before the current row, 0 in it (stored when its slot exists), 1 beyond.
    int InsertPoint(TVector3f p);
    // Fills single gaps, counts the row and joins it to the previous one.
    void SaveRow();
    const std::vector<MeshSlot>& currentRow() const { return current_; }
    int32_t slotCount() const;
    int32_t MeshRowCounter() const { return rowCounter_; }
    int32_t skippedPoints() const { return skipped_; }

private:
    float rowCoordinate(TVector3f p) const { return layout_.scanAxis == 0 ? p.y : p.x; }
    float columnCoordinate(TVector3f p) const { return layout_.scanAxis == 0 ? p.x : p.y; }
    double columnSpacingMm() const;
    void advanceRow();
    void GenerateMesh(const std::vector<MeshSlot>& rowa, const std::vector<MeshSlot>& rowb);
    void addTriangle(TVector3f a, TVector3f b, TVector3f c);

    ScanLayout layout_;
    int64_t rowPos_ = 0; // steps
    double CurrentRow = 0;
    int32_t rowCounter_ = 0;
    int32_t skipped_ = 0;
    std::vector<MeshSlot> current_;
    std::vector<MeshSlot> previous_;
    bool hasPrevious_ = false;
    TMeshObject mesh_;
};

// The whole mesh of `points`.
TMeshObject BuildScanMesh(std::span<const TVector3f> points, const ScanLayout& layout);

// "%.3f %.3f %.3f" per point, CR LF between lines.
std::string PointFileText(std::span<const TVector3f> points);

// The point file's name: the STL name with its extension replaced by ".asc".
std::filesystem::path PointFileName(const std::filesystem::path& stlName);

// Writes the point file and the STL. Each file replaces its old self whole or
// not at all; `error` names the file that could not be written.
struct ScanSaveResult {
    TMeshObject mesh;
    std::optional<std::string> error; // translated, for the operator
};
ScanSaveResult WriteScanFiles(std::span<const TVector3f> points, const ScanLayout& layout,
                              const std::filesystem::path& stlName);

} // namespace sparvel::scanner
