/*
 * Checks how probe points become a mesh and files. ScanMeshBuilder::InsertPoint places each point
 * in a slot of the current row or reports that it belongs to another row, SaveRow settles the
 * row's gaps, and BuildScanMesh drives a whole point stream through these into a TMeshObject.
 * WriteScanFiles writes the points as text through PointFileText, beside an STL of the mesh.
 */
#include "wizards/scanner/scan_mesh.h"

#include "platform/text_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sparvel::scanner {
namespace {

// Rows 1 mm apart along Y, touched points 1 mm apart along X, start height z0.
ScanLayout grid(int32_t columns, float z0 = 0, int scanAxis = 0) {
    // At 10 steps per mm, rows are 1 mm apart and columns 0.5 mm apart. In these tests the slot
    // count is the column count halved and rounded up, so 6 gives slots at x = 0, 1, 2 and 13
    // gives seven.
    ScanLayout l;
    l.scanAxis = scanAxis;
    l.rowOrigin = 0;
    l.rowStep = 10;
    l.rowResolution = 10;
    l.columnCount = columns;
    l.columnStep = 5;
    l.columnResolution = 10;
    l.columnOrigin = 0;
    l.zOrigin = z0;
    return l;
}

std::vector<float> heights(const std::vector<MeshSlot>& row) {
    std::vector<float> z;
    for (const MeshSlot& s : row)
        z.push_back(s.p.z);
    return z;
}

TEST(ScanMesh, FullGridGivesTwoTrianglesPerCellFacingUp) {
    std::vector<TVector3f> points;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            points.push_back({float(col), float(row), 1.0f + row});
    // Three rows of three slots give two by two cells of two triangles each, 8 in all.
    const TMeshObject mesh = BuildScanMesh(points, grid(6));
    ASSERT_EQ(mesh.triangleCount(), 8);
    ASSERT_EQ(mesh.Normals.size(), mesh.Vertices.size());
    // First cell: slot 0 takes slot 1's height (both received).
    EXPECT_EQ(mesh.Vertices[0], (TVector3f{0, 0, 1}));
    EXPECT_EQ(mesh.Vertices[1], (TVector3f{1, 0, 1}));
    EXPECT_EQ(mesh.Vertices[2], (TVector3f{0, 1, 2}));
    EXPECT_EQ(mesh.Vertices[3], (TVector3f{1, 0, 1}));
    EXPECT_EQ(mesh.Vertices[4], (TVector3f{1, 1, 2}));
    EXPECT_EQ(mesh.Vertices[5], (TVector3f{0, 1, 2}));
    for (const TVector3f& n : mesh.Normals) {
        EXPECT_NEAR(length(n), 1, 1e-6);
        EXPECT_GT(n.z, 0); // a rising surface still faces up
    }
}

TEST(ScanMesh, RowsAlongXTurnTheOtherWayAndStillFaceUp) {
    std::vector<TVector3f> points;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            points.push_back({float(row), float(col), 0.5f});
    // Scan axis 1 lays rows along X, so a point's x picks its row and its y picks the slot.
    const TMeshObject mesh = BuildScanMesh(points, grid(4, 0, 1));
    ASSERT_EQ(mesh.triangleCount(), 2);
    EXPECT_EQ(mesh.Vertices[0], (TVector3f{0, 0, 0.5f}));
    EXPECT_EQ(mesh.Vertices[1], (TVector3f{1, 0, 0.5f}));
    EXPECT_EQ(mesh.Vertices[2], (TVector3f{0, 1, 0.5f}));
    for (const TVector3f& n : mesh.Normals)
        EXPECT_FLOAT_EQ(n.z, 1);
}

TEST(ScanMesh, SingleGapsTakeTheMeanOfTheirNeighbours) {
    struct Case {
        const char* what;
        int32_t columns;
        std::vector<std::pair<int, float>> received; // slot, z
        std::vector<float> expected;
    };
    // In these cases slot 0 is not used as a neighbour. In the first case slot 1, between 1 and 3,
    // stays 0, while slot 3, between 3 and 5, becomes 4. A gap is filled only when both its
    // neighbours arrived, and a received height of 0 counts as arrived, not as a gap.
    const Case cases[] = {
        {"even slots of seven", 13, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}, {1, 0, 3, 4, 5, 7, 9}},
        {"missing last slot keeps the start height", 16, {{0, 1}, {2, 3}, {4, 5}, {6, 9}},
         {1, 0, 3, 4, 5, 7, 9, 0}},
        {"slot 0 takes slot 1 when both arrived", 6, {{0, 8}, {1, 2}, {2, 4}}, {2, 2, 4}},
        {"two missing in a row stay empty", 10, {{1, 2}, {4, 8}}, {0, 2, 0, 0, 8}},
        {"every single gap between received points", 12, {{1, 2}, {3, 4}, {5, 8}}, {0, 2, 3, 4, 6, 8}},
        {"a point at the start height is kept", 8, {{1, 2}, {2, 0}, {3, 4}}, {0, 2, 0, 4}},
    };
    for (const Case& k : cases) {
        ScanMeshBuilder b(grid(k.columns));
        for (auto [slot, z] : k.received)
            EXPECT_EQ(b.InsertPoint({float(slot), 0, z}), 0) << k.what;
        b.SaveRow();
        EXPECT_EQ(heights(b.currentRow()), k.expected) << k.what;
    }
}

TEST(ScanMesh, PointsOffTheRowOrBeforeItAreLeftOut) {
    ScanMeshBuilder b(grid(6)); // slots at x = 0, 1, 2
    EXPECT_EQ(b.InsertPoint({-0.6f, 0, 5}), 0); // slot -1
    EXPECT_EQ(b.InsertPoint({2.6f, 0, 5}), 0);  // slot 3
    EXPECT_EQ(b.InsertPoint({1e9f, 0, 5}), 0);  // far away
    // Points outside the slot range still return 0, but they are counted as skipped and set no
    // height.
    EXPECT_EQ(b.skippedPoints(), 3);
    EXPECT_EQ(heights(b.currentRow()), (std::vector<float>{0, 0, 0}));
    // The return value tells the row: -1 for an earlier row, 1 for a point past the current row by
    // more than the tolerance, and 0 for the current row.
    EXPECT_EQ(b.InsertPoint({1, -0.5f, 5}), -1);
    EXPECT_EQ(b.InsertPoint({1, 0.0009f, 5}), 0); // within the tolerance
    EXPECT_EQ(b.InsertPoint({1, 0.0011f, 5}), 1);

    // A point of an earlier row in the middle of the stream changes nothing.
    const std::vector<TVector3f> points = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 1},
                                           {1, 0, 7}, {1, 1, 1}, {2, 1, 1}};
    // The fifth point, at y = 0 after row 1 began, would bring a height of 7, so every vertex
    // staying at 1 shows it was dropped.
    const TMeshObject mesh = BuildScanMesh(points, grid(6));
    ASSERT_EQ(mesh.triangleCount(), 4);
    for (const TVector3f& v : mesh.Vertices)
        EXPECT_EQ(v.z, 1);
}

TEST(ScanMesh, AStoppedScanMeshesOnlyTheRowsReached) {
    // Row 0 whole, row 1 half; rows 2 and on were never touched.
    const std::vector<TVector3f> points = {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {0, 1, 2}};
    ScanLayout l = grid(6);
    l.rowCount = 10;
    const TMeshObject mesh = BuildScanMesh(points, l);
    EXPECT_EQ(mesh.triangleCount(), 4); // rows 0 and 1 only
    EXPECT_EQ(mesh.Vertices[4], (TVector3f{1, 1, 0})); // the part of row 1 not reached

    // A row the probe found nothing in, between two that it did.
    const std::vector<TVector3f> skipping = {{0, 0, 1}, {1, 0, 1}, {0, 2, 3}, {1, 2, 3}};
    // Row 1 gets no point, yet it is still meshed between rows 0 and 2. Two row pairs of one cell
    // make 4 triangles.
    EXPECT_EQ(BuildScanMesh(skipping, grid(4)).triangleCount(), 4);
    EXPECT_EQ(BuildScanMesh({}, grid(4)).triangleCount(), 0);
}

TEST(ScanPointFile, OneLinePerPointWithCrLf) {
    const std::vector<TVector3f> points = {{1, -2.5f, 0.125f}, {10.0004f, 0, -3.25f}};
    // 10.0004 prints as 10.000, and lines are joined by CRLF with none after the last.
    EXPECT_EQ(PointFileText(points), "1.000 -2.500 0.125\r\n10.000 0.000 -3.250");
    EXPECT_EQ(PointFileText({}), "");
    // Only the extension of the last path part is swapped for .asc; a dot in a folder name is not
    // taken as an extension.
    EXPECT_EQ(PointFileName("/a/b/part.stl"), "/a/b/part.asc");
    EXPECT_EQ(PointFileName("/a/b.c/part"), "/a/b.c/part.asc");
}

TEST(ScanPointFile, WritesBothFilesOrSaysWhichFailed) {
    test_support::TempFolder folder("scan-files");
    const std::vector<TVector3f> points = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const auto stl = folder.path() / "part.stl";
    const ScanSaveResult ok = WriteScanFiles(points, grid(4), stl);
    EXPECT_FALSE(ok.error);
    EXPECT_EQ(readTextFile((folder.path() / "part.asc").string()), PointFileText(points));
    const StlReadResult back = TGLSTLVectorFile::LoadFromFile(stl);
    ASSERT_TRUE(back.mesh);
    EXPECT_EQ(back.mesh->triangleCount(), 2);

    const auto missing = folder.path() / "no-such-folder" / "part.stl";
    // The folder is missing, so the single error names both files.
    const ScanSaveResult failed = WriteScanFiles(points, grid(4), missing);
    ASSERT_TRUE(failed.error);
    EXPECT_NE(failed.error->find("part.asc"), std::string::npos);
    EXPECT_NE(failed.error->find("part.stl"), std::string::npos);
}

} // namespace
} // namespace sparvel::scanner
