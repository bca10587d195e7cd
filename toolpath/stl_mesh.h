#pragma once
// Triangle meshes in STL files (stereolithography), binary and text. Reading
// takes the whole file or refuses it with the reason: a damaged file never
// loads half a mesh. Writing is always binary and replaces the target file
// atomically, so a failed write leaves the old file as it was.

#include "toolpath/vector3f.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel {

// Binary layout, little-endian, IEEE single precision.
struct TSTLHeader {
    static constexpr size_t kSize = 84;
    std::array<uint8_t, 80> dummy{};
    int32_t nbFaces = 0;
};

struct TSTLFace {
    static constexpr size_t kSize = 50;
    TVector3f normal, v1, v2, v3; // followed by two attribute bytes, written as 0
};

// Triangles as drawn: three vertices and three (equal) normals per triangle.
struct TMeshObject {
    std::vector<TVector3f> Vertices;
    std::vector<TVector3f> Normals;

    int32_t triangleCount() const { return static_cast<int32_t>(Vertices.size() / 3); }
    bool operator==(const TMeshObject&) const = default;
};

// Why a file was refused; `line` is the 1-based text line, 0 for binary files.
struct StlError {
    int32_t line = 0;
    std::string reason; // source text, translated by message()
    // The reason in the operator's language, with the line when there is one.
    std::string message() const;
};

struct StlReadResult {
    std::optional<TMeshObject> mesh; // set exactly when `error` is not
    std::optional<StlError> error;
};

// Unit normal of (v2 - v1) x (v3 - v1); zero for a degenerate triangle.
TVector3f triangleNormal(TVector3f v1, TVector3f v2, TVector3f v3);

class TGLSTLVectorFile {
public:
    // Format registry entry of the 3D view.
    static constexpr std::string_view kExtension = "stl";
    static constexpr std::string_view kDescription = "Stereolithography files";

    // A file is text when one of its first 80 bytes is 1..31.
    static bool isText(std::string_view bytes);
    static StlReadResult LoadFromStream(std::string_view bytes);
    static StlReadResult LoadFromFile(const std::filesystem::path& path);

    // The binary file of every triangle of `meshes`.
    static std::string SaveToStream(const std::vector<TMeshObject>& meshes);
    // Replaces the file atomically; the reason when it could not.
    static std::optional<std::string> SaveToFile(const std::filesystem::path& path,
                                                 const std::vector<TMeshObject>& meshes);
};

} // namespace sparvel
