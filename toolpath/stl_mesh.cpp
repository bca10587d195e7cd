/*
 * Reads STL meshes, text or binary, into a TMeshObject holding three vertices and three copies of
 * the face normal per face, and writes meshes back as binary STL. LoadFromStream tells the two
 * forms apart by control bytes near the start and passes the bytes to readText or readBinary. Both
 * hand each face to addFace, which winds it to agree with the stored normal. Failures return an
 * StlError with a line number, 0 when there is none, and an untranslated reason that message()
 * translates.
 */
#include "toolpath/stl_mesh.h"

#include "platform/text_file.h"
#include "platform/translation.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>

namespace sparvel {

namespace {

constexpr std::string_view kExportSignature = "GLScene STL export";

uint32_t readU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Little-endian whatever the host's byte order, the same order writeU32 writes.
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

float readFloat(const char* p) {
    return std::bit_cast<float>(readU32(p));
}

TVector3f readVector(const char* p) {
    return {readFloat(p), readFloat(p + 4), readFloat(p + 8)};
}

void writeU32(std::string& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void writeVector(std::string& out, TVector3f v) {
    for (float f : {v.x, v.y, v.z})
        writeU32(out, std::bit_cast<uint32_t>(f));
}

// The stored normal decides the winding; a file that stores no normal (all
// zero, as many exporters write) keeps its vertex order and gets the computed one.
void addFace(TMeshObject& mesh, TVector3f normal, TVector3f v1, TVector3f v2, TVector3f v3) {
    const TVector3f n = triangleNormal(v1, v2, v3);
    if (isZero(normal)) {
        normal = n;
        mesh.Vertices.insert(mesh.Vertices.end(), {v1, v2, v3});
    } else if (dot(n, normal) > 0) {
        mesh.Vertices.insert(mesh.Vertices.end(), {v1, v2, v3});
    } else {
        mesh.Vertices.insert(mesh.Vertices.end(), {v3, v2, v1});
    }
    mesh.Normals.insert(mesh.Normals.end(), {normal, normal, normal});
}

StlReadResult refused(int32_t line, std::string reason) {
    // A line of 0 stands for no line; message() then prints the reason alone.
    return {std::nullopt, StlError{line, std::move(reason)}};
}

StlReadResult readBinary(std::string_view bytes) {
    if (bytes.size() < TSTLHeader::kSize)
        return refused(0, "The file is too short for an STL header");
    // The face count sits at byte 80. Read as signed, a count of 2^31 or more is negative and is
    // refused.
    const auto nbFaces = static_cast<int32_t>(readU32(bytes.data() + 80));
    const size_t bodySize = bytes.size() - TSTLHeader::kSize;
    // The body must hold exactly nbFaces whole faces, so trailing bytes, a cut face or a wrong
    // count are all refused. Dividing rather than multiplying keeps the test free of overflow.
    if (nbFaces < 0 || bodySize % TSTLFace::kSize != 0 ||
        bodySize / TSTLFace::kSize != static_cast<size_t>(nbFaces))
        return refused(0, "The face count does not match the file length");
    TMeshObject mesh;
    mesh.Vertices.reserve(static_cast<size_t>(nbFaces) * 3);
    mesh.Normals.reserve(static_cast<size_t>(nbFaces) * 3);
    for (int32_t f = 0; f < nbFaces; ++f) {
        const char* p = bytes.data() + TSTLHeader::kSize + static_cast<size_t>(f) * TSTLFace::kSize;
        addFace(mesh, readVector(p), readVector(p + 12), readVector(p + 24), readVector(p + 36));
    }
    return {std::move(mesh), std::nullopt};
}

std::string_view trim(std::string_view s) {
    // CR counts as a blank, for files with CRLF line ends.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string upper(std::string_view s) {
    std::string out(trim(s));
    // The unsigned char cast keeps toupper defined for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool beginsWith(std::string_view line, std::string_view keyword) {
    // The match ignores case and leading blanks, but the keyword, given in capitals, must match
    // letter for letter. So 'FACET NORMAL' and 'OUTER LOOP' need exactly one space.
    return upper(line).starts_with(keyword);
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && separator(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !separator(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Three finite numbers from words[first..first + 2].
std::optional<TVector3f> numbers(const std::vector<std::string_view>& w, size_t first) {
    float v[3];
    for (size_t k = 0; k < 3; ++k) {
        // Callers check that there are three words from `first`. from_chars takes no leading '+',
        // so it is dropped, and it must consume the whole word.
        std::string_view s = w[first + k];
        if (s.starts_with('+'))
            s.remove_prefix(1);
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v[k]);
        // from_chars reads inf and nan and flags out-of-range values; all of these are refused.
        if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v[k]))
            return std::nullopt;
    }
    return TVector3f{v[0], v[1], v[2]};
}

StlReadResult readText(std::string_view bytes) {
    const std::vector<std::string_view> lines = splitLines(bytes);
    if (lines.empty() || !beginsWith(lines[0], "SOLID"))
        return refused(1, "Not an STL file");
    TMeshObject mesh;
    // A facet takes seven lines, and the solid and endsolid lines take two more. So 16 lines
    // reserve 6 vertices for 2 facets.
    const size_t capacity = lines.size() >= 2 ? (lines.size() - 2) / 7 * 3 : 0;
    mesh.Vertices.reserve(capacity);
    mesh.Normals.reserve(capacity);
    const auto lineNo = [](size_t i) { return static_cast<int32_t>(i + 1); };
    size_t i = 1;
    while (i < lines.size() && !beginsWith(lines[i], "ENDSOLID")) {
        // Blank lines are skipped only between facets. Inside a facet, its parts are read at fixed
        // offsets from the facet line.
        if (trim(lines[i]).empty()) {
            ++i;
            continue;
        }
        const auto facet = words(lines[i]);
        std::optional<TVector3f> normal;
        // Exactly five words: the two keywords and three numbers.
        if (beginsWith(lines[i], "FACET NORMAL ") && facet.size() == 5)
            normal = numbers(facet, 2);
        if (!normal)
            return refused(lineNo(i), "Invalid Normal");
        if (i + 1 >= lines.size() || !beginsWith(lines[i + 1], "OUTER LOOP"))
            return refused(lineNo(i + 1), "Outer Loop Not Found");
        TVector3f v[3];
        for (size_t k = 0; k < 3; ++k) {
            const size_t at = i + 2 + k;
            std::optional<TVector3f> vertex;
            if (at < lines.size()) {
                const auto w = words(lines[at]);
                if (w.size() == 4 && upper(w[0]) == "VERTEX")
                    vertex = numbers(w, 1);
            }
            if (!vertex)
                return refused(lineNo(at), "Invalid Vertex");
            v[k] = *vertex;
        }
        if (i + 5 >= lines.size() || !beginsWith(lines[i + 5], "ENDLOOP"))
            return refused(lineNo(i + 5), "End of Loop Not Found");
        if (i + 6 >= lines.size() || !beginsWith(lines[i + 6], "ENDFACET"))
            return refused(lineNo(i + 6), "End of Facet Not found");
        addFace(mesh, *normal, v[0], v[1], v[2]);
        i += 7;
    }
    // A text file cut between two facets would otherwise load as a smaller part.
    if (i >= lines.size())
        return refused(lineNo(lines.size() - 1), "End of Solid Not Found");
    return {std::move(mesh), std::nullopt};
}

} // namespace

std::string StlError::message() const {
    if (line <= 0)
        return _(reason);
    return _("Line ") + std::to_string(line) + ": " + _(reason);
}

TVector3f triangleNormal(TVector3f v1, TVector3f v2, TVector3f v3) {
    const TVector3f a = v2 - v1;
    const TVector3f b = v3 - v1;
    // The cross product of two edges points toward the side from which v1, v2, v3 run
    // counter-clockwise.
    const TVector3f n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float len = length(n);
    // A zero-area triangle, or one whose cross product overflows, gets the zero vector rather than
    // a division by zero or a NaN.
    if (len == 0 || !std::isfinite(len))
        return {};
    return {n.x / len, n.y / len, n.z / len};
}

bool TGLSTLVectorFile::isText(std::string_view bytes) {
    const std::string_view head = bytes.substr(0, 80);
    // Any byte from 1 to 31, such as a tab or a line end, in the first 80 bytes marks text; zero
    // bytes do not. An empty input goes to readBinary, which refuses it as too short.
    return std::any_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 1 && u <= 31;
    });
}

StlReadResult TGLSTLVectorFile::LoadFromStream(std::string_view bytes) {
    return isText(bytes) ? readText(bytes) : readBinary(bytes);
}

StlReadResult TGLSTLVectorFile::LoadFromFile(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = readTextFile(path.string());
    if (!bytes)
        return refused(0, "The file cannot be read");
    return LoadFromStream(*bytes);
}

std::string TGLSTLVectorFile::SaveToStream(const std::vector<TMeshObject>& meshes) {
    size_t faces = 0;
    for (const TMeshObject& m : meshes)
        faces += m.Vertices.size() / 3;
    std::string out;
    out.reserve(TSTLHeader::kSize + faces * TSTLFace::kSize);
    TSTLHeader header;
    std::copy(kExportSignature.begin(), kExportSignature.end(), header.dummy.begin());
    header.nbFaces = static_cast<int32_t>(faces);
    out.append(reinterpret_cast<const char*>(header.dummy.data()), header.dummy.size());
    writeU32(out, static_cast<uint32_t>(header.nbFaces));
    for (const TMeshObject& m : meshes) {
        for (size_t i = 0; i + 2 < m.Vertices.size(); i += 3) {
            const TVector3f v1 = m.Vertices[i], v2 = m.Vertices[i + 1], v3 = m.Vertices[i + 2];
            // Stored normals are ignored; each face's normal is recomputed from its vertices.
            writeVector(out, triangleNormal(v1, v2, v3));
            writeVector(out, v1);
            writeVector(out, v2);
            writeVector(out, v3);
            // Binary STL's two-byte attribute field, written as zero.
            out.append(2, '\0');
        }
    }
    return out;
}

std::optional<std::string> TGLSTLVectorFile::SaveToFile(const std::filesystem::path& path,
                                                        const std::vector<TMeshObject>& meshes) {
    // nullopt means success; otherwise the result is a translated message naming the path.
    if (tryWriteFileAtomically(path, SaveToStream(meshes)))
        return std::nullopt;
    return _("Unable to write to ") + path.string();
}

} // namespace sparvel
