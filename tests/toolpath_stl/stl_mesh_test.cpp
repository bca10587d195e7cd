// STL files: the text/binary decision, the winding rule, the round trip, and a
// table of damaged files that must be refused whole with their reason.

#include "toolpath/stl_mesh.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <sstream>

namespace sparvel {
namespace {

// Builds STL files byte by byte in memory and runs them through TGLSTLVectorFile's reader, writer
// and file calls, checking the mesh or the error each call gives back. put32 and putVec write
// little-endian 32-bit words and float triples. binaryFile lays out an 80-byte header, a face
// count and 50 bytes per face. textFacet yields one ASCII facet. Each test builds its input from
// these helpers and compares StlReadResult's mesh, or its error line and reason, with what it
// expects.
void put32(std::string& s, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        s.push_back(static_cast<char>(v >> (8 * k)));
}
// Writes x, y, z in that order, each as its raw float bits, so every vector takes 12 bytes.
void putVec(std::string& s, TVector3f v) {
    for (float f : {v.x, v.y, v.z})
        put32(s, std::bit_cast<uint32_t>(f));
}

// One binary STL record in file order: the stored normal, then the three vertices.
struct Face {
    TVector3f normal, v1, v2, v3;
};

// The announced count is written as given, whatever faces.size() is, so a test can state a count
// that does not match. resize pads or cuts head to exactly 80 bytes. One face gives 80 + 4 + 50 =
// 134 bytes.
std::string binaryFile(const std::vector<Face>& faces, int32_t announced, std::string head = {}) {
    head.resize(80, ' ');
    std::string s = head;
    put32(s, static_cast<uint32_t>(announced));
    for (const Face& f : faces) {
        putVec(s, f.normal);
        putVec(s, f.v1);
        putVec(s, f.v2);
        putVec(s, f.v3);
        // These 2 bytes complete the 50-byte record: 12 for the normal, 36 for the vertices and 2
        // here.
        s.append(2, '\x7f'); // attribute bytes are ignored
    }
    return s;
}

// (v2-v1) x (v3-v1) = (1,0,0) x (0,1,0) = (0,0,1), so the stored normal agrees with the vertex
// order.
const Face kUp{{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Uses kUp's vertices. Each facet spans 7 lines, and the line numbers expected in the damaged-file
// table rest on that.
std::string textFacet(std::string_view normal = "0 0 1") {
    return "  facet normal " + std::string(normal) +
           "\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      vertex 0 1 0\n"
           "    endloop\n  endfacet\n";
}

TEST(StlMeshTest, BinaryHeaderBeginningWithSolidIsReadAsBinary) {
    // The header starts with "solid", yet 84 + 2*50 = 184 bytes fits the count of 2, and the
    // reader is expected to treat the file as binary.
    const std::string bytes = binaryFile({kUp, kUp}, 2, "solid made by a CAD system");
    EXPECT_FALSE(TGLSTLVectorFile::isText(bytes));
    const StlReadResult r = TGLSTLVectorFile::LoadFromStream(bytes);
    ASSERT_TRUE(r.mesh) << r.error->reason;
    EXPECT_EQ(r.mesh->triangleCount(), 2);
    // One normal per vertex: 2 faces give 6.
    EXPECT_EQ(r.mesh->Normals.size(), 6u);
}

TEST(StlMeshTest, TextWithWindowsLineEndsAndCommas) {
    // Mixed-case keywords, CRLF line ends and a comma-separated normal are all expected to be
    // accepted.
    const std::string bytes = "SOLID part\r\n FACET NORMAL 0,0,1\r\n OUTER LOOP\r\n"
                              "vertex 0 0 0\r\nVERTEX 1.5 0 0\r\nVertex 0 1 0\r\nendloop\r\n"
                              "endfacet\r\nendsolid part\r\n";
    ASSERT_TRUE(TGLSTLVectorFile::isText(bytes));
    const StlReadResult r = TGLSTLVectorFile::LoadFromStream(bytes);
    ASSERT_TRUE(r.mesh) << r.error->message();
    ASSERT_EQ(r.mesh->triangleCount(), 1);
    EXPECT_EQ(r.mesh->Vertices[1], (TVector3f{1.5f, 0, 0}));
}

TEST(StlMeshTest, StoredNormalDecidesTheWinding) {
    // (normal, expected first vertex): against the vertex order the face is
    // reversed; a zero normal keeps the order and gets the computed normal.
    struct Case {
        TVector3f normal;
        TVector3f first;
        TVector3f normalKept;
    } cases[] = {
        {{0, 0, 1}, kUp.v1, {0, 0, 1}},
        {{0, 0, -1}, kUp.v3, {0, 0, -1}},
        {{0, 0, 0}, kUp.v1, {0, 0, 1}},
    };
    // With the -z normal the face comes back starting at kUp.v3. Normals[2] belongs to the last
    // vertex of the only face.
    for (const Case& c : cases) {
        const StlReadResult r =
            TGLSTLVectorFile::LoadFromStream(binaryFile({{c.normal, kUp.v1, kUp.v2, kUp.v3}}, 1));
        ASSERT_TRUE(r.mesh);
        EXPECT_EQ(r.mesh->Vertices[0], c.first);
        EXPECT_EQ(r.mesh->Normals[2], c.normalKept);
    }
}

TEST(StlMeshTest, DamagedFilesAreRefusedWithTheirReason) {
    const std::string good = "solid s\n" + textFacet() + textFacet() + "endsolid s\n";
    const auto without = [&](std::string_view what) {
        std::string s = good;
        // find hits the first occurrence, so only the first facet is damaged. Every string passed
        // here is present in good.
        s.erase(s.find(what), what.size());
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int32_t line;
        const char* reason;
    } cases[] = {
        {"more faces announced than held", binaryFile({kUp}, 2), 0,
         "The face count does not match the file length"},
        {"fewer faces announced than held", binaryFile({kUp, kUp}, 1), 0,
         "The face count does not match the file length"},
        {"negative face count", binaryFile({}, -1), 0,
         "The face count does not match the file length"},
        {"cut inside a face", binaryFile({kUp}, 1).substr(0, 120), 0,
         "The face count does not match the file length"},
        {"shorter than a header", std::string(40, 'x'), 0,
         "The file is too short for an STL header"},
        {"text without solid", "part\n" + textFacet() + "endsolid\n", 1, "Not an STL file"},
        {"normal with two numbers", "solid\n" + textFacet("0 1") + "endsolid\n", 2,
         "Invalid Normal"},
        {"normal not a number", "solid\n" + textFacet("0 x 1") + "endsolid\n", 2,
         "Invalid Normal"},
        {"missing outer loop", without("    outer loop\n"), 3, "Outer Loop Not Found"},
        {"vertex with two numbers", without(" 0\n      vertex 1 0 0"), 4, "Invalid Vertex"},
        {"missing endloop", without("    endloop\n"), 7, "End of Loop Not Found"},
        {"missing endfacet", without("  endfacet\n"), 8, "End of Facet Not found"},
        {"missing endsolid", "solid\n" + textFacet(), 8, "End of Solid Not Found"},
        {"cut inside a facet", good.substr(0, good.find("endloop")), 7,
         "End of Loop Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StlReadResult r = TGLSTLVectorFile::LoadFromStream(c.bytes);
        EXPECT_FALSE(r.mesh);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_EQ(r.error->reason, c.reason);
    }
}

TEST(StlMeshTest, ErrorMessageNamesTheLine) {
    EXPECT_EQ((StlError{12, "Invalid Vertex"}).message(), "Line 12: Invalid Vertex");
    EXPECT_EQ((StlError{0, "Not an STL file"}).message(), "Not an STL file");
}

TEST(StlMeshTest, WriteThenReadGivesTheSameTriangles) {
    TMeshObject a;
    a.Vertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
    TMeshObject b;
    b.Vertices = {{5, 5, 5}, {5, 6, 5}, {5, 5, 6}};
    // Each three consecutive vertices form a face, so a gives 2 faces and b gives 1: 84 + 3*50 =
    // 234 bytes.
    const std::string bytes = TGLSTLVectorFile::SaveToStream({a, b});
    ASSERT_EQ(bytes.size(), 84u + 3 * 50);
    EXPECT_EQ(bytes.substr(0, 18), "GLScene STL export");
    EXPECT_EQ(bytes[18], '\0');
    const StlReadResult r = TGLSTLVectorFile::LoadFromStream(bytes);
    ASSERT_TRUE(r.mesh);
    ASSERT_EQ(r.mesh->triangleCount(), 3);
    std::vector<TVector3f> all = a.Vertices;
    all.insert(all.end(), b.Vertices.begin(), b.Vertices.end());
    EXPECT_EQ(r.mesh->Vertices, all);
    // Face 2 is (0,1,0) x (1,0,0) = (0,0,-1). Face 3 is (0,1,0) x (0,0,1) = (1,0,0). Normals come
    // from the vertex order.
    EXPECT_EQ(r.mesh->Normals[0], (TVector3f{0, 0, 1}));
    EXPECT_EQ(r.mesh->Normals[3], (TVector3f{0, 0, -1}));
    EXPECT_EQ(r.mesh->Normals[6], (TVector3f{1, 0, 0}));
}

TEST(StlMeshTest, EmptyMeshWritesAHeaderWithNoFaces) {
    const std::string bytes = TGLSTLVectorFile::SaveToStream({});
    ASSERT_EQ(bytes.size(), 84u);
    // The last four bytes are a zero face count.
    EXPECT_EQ(bytes.substr(80), std::string(4, '\0'));
    const StlReadResult r = TGLSTLVectorFile::LoadFromStream(bytes);
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->triangleCount(), 0);
}

TEST(StlMeshTest, FailedWriteKeepsTheGoodFile) {
    test_support::TempFolder dir("stl");
    const auto file = dir.path() / "part.stl";
    TMeshObject m;
    m.Vertices = {kUp.v1, kUp.v2, kUp.v3};
    // SaveToFile returns an error text on failure and nothing on success.
    ASSERT_FALSE(TGLSTLVectorFile::SaveToFile(file, {m}));
    const StlReadResult back = TGLSTLVectorFile::LoadFromFile(file);
    ASSERT_TRUE(back.mesh);
    EXPECT_EQ(back.mesh->Vertices, m.Vertices);

    // A target that cannot be replaced: a folder in the file's place.
    const auto blocked = dir.path() / "blocked.stl";
    std::filesystem::create_directory(blocked);
    const auto error = TGLSTLVectorFile::SaveToFile(blocked, {m});
    ASSERT_TRUE(error);
    // The error text is expected to name the target file.
    EXPECT_NE(error->find("blocked.stl"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // ... and no temporary file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // Only part.stl and the blocked folder: a failed save leaves no other file behind.
    EXPECT_EQ(entries, 2);

    // A missing file is expected to be reported with the reason "The file cannot be read".
    EXPECT_EQ(TGLSTLVectorFile::LoadFromFile(dir.path() / "none.stl").error->reason,
              "The file cannot be read");
}

} // namespace
} // namespace sparvel
