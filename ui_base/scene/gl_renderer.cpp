/*
 * Draws each frame with OpenGL 3.3 core: lit meshes first, then the toolpath, then line batches
 * and point batches, all against one depth buffer. The toolpath goes into buffers that last across
 * frames, through a resumable PathJob. The job runs Plan (the strips of each set), Place (offsets
 * and allocation), Fill (positions and colours written a piece at a time) and Coarsen (index lists
 * for coarser copies), so one upload can spread over several calls within a time budget. The
 * finished sets replace d_->sets only at the end. Line and point batches are streamed through one
 * shared buffer, reloaded for each draw. Every entry does nothing until initialize succeeds, and
 * release returns the renderer to that state.
 */
#include "ui_base/scene/gl_renderer.h"

#include "toolpath/model/nc_graph_objects.h"
#include "ui_base/scene/path_lod.h"
#include "ui_base/scene/path_strips.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <optional>

namespace sparvel::scene {

namespace {

// The screen position is passed twice, once interpolated and once flat. render sets the
// first-vertex provoking convention, so vStart is the segment's start, and the fragment's distance
// from it is measured along the segment in pixels.
const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 colour;
uniform mat4 mvp;
uniform vec4 fixedColour;
uniform bool useFixed;
uniform vec2 viewport;
out vec4 vColour;
noperspective out vec2 vScreen;
flat out vec2 vStart;
void main() {
    vec4 c = mvp * vec4(pos, 1.0);
    gl_Position = c;
    vec2 s = (c.xy / max(c.w, 1e-6) * 0.5 + 0.5) * viewport;
    vScreen = s;
    vStart = s;
    vColour = useFixed ? fixedColour : colour;
}
)";

// Dashes of 12 pixels drawn and 4 left out, counted from each segment's start.
const char* kLineFragment = R"(#version 330 core
uniform bool dashed;
in vec4 vColour;
noperspective in vec2 vScreen;
flat in vec2 vStart;
out vec4 fragColour;
void main() {
    if (dashed && mod(length(vScreen - vStart), 16.0) >= 12.0)
        discard;
    fragColour = vColour;
}
)";

// Solid lines of one colour: nothing to interpolate, which keeps what a
// software renderer stores for each line it draws small.
const char* kPlainVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
uniform mat4 mvp;
void main() {
    gl_Position = mvp * vec4(pos, 1.0);
}
)";

const char* kPlainFragment = R"(#version 330 core
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = colour;
}
)";

// gl_PointSize takes effect because render enables GL_PROGRAM_POINT_SIZE.
const char* kPointVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
uniform mat4 mvp;
uniform float pointSize;
void main() {
    gl_Position = mvp * vec4(pos, 1.0);
    gl_PointSize = pointSize;
}
)";

// With smoothPoint set, fragments outside the circle inscribed in the point square are discarded,
// so points come out round.
const char* kPointFragment = R"(#version 330 core
uniform vec4 colour;
uniform bool smoothPoint;
out vec4 fragColour;
void main() {
    if (smoothPoint && length(gl_PointCoord - vec2(0.5)) > 0.5)
        discard;
    fragColour = colour;
}
)";

// Normals go through the model's upper 3×3 only, so translation does not reach them.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
uniform mat4 mvp;
uniform mat4 model;
out vec3 vNormal;
void main() {
    gl_Position = mvp * vec4(pos, 1.0);
    vNormal = mat3(model) * normal;
}
)";

// A head light: both faces lit, so meshes of either winding read well.
const char* kMeshFragment = R"(#version 330 core
uniform vec4 colour;
uniform vec3 lightDir;
in vec3 vNormal;
out vec4 fragColour;
void main() {
    float l = abs(dot(normalize(vNormal), lightDir));
    fragColour = vec4(colour.rgb * (0.35 + 0.65 * l), colour.a);
}
)";

void setColour(QOpenGLShaderProgram& p, const char* name, uint32_t c) {
    // The packed colour is read low byte first: bits 0–7 become the first component and bits 24–31
    // the fourth (alpha). For example, 0xFF0000FF gives (1, 0, 0, 1).
    p.setUniformValue(name, static_cast<float>(c & 0xFF) / 255.0f,
                      static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((c >> 24) & 0xFF) / 255.0f);
}

void setMatrix(QOpenGLShaderProgram& p, const char* name, const Mat4& m) {
    const auto f = m.toFloat();
    p.setUniformValue(name, QMatrix4x4(f.data()).transposed());
}

} // namespace

struct GLRenderer::Impl {
    QOpenGLShaderProgram lines, plain, points, meshes;
    // Each GL name is 0 until generated. The stream objects are shared by line and point batches
    // and refilled on every draw.
    GLuint streamVao = 0, streamVbo = 0;
    // The uploaded toolpath: positions, colours for the mixed-colour sets only, and the element
    // indices of the coarse copies.
    GLuint pathVao = 0, pathPos = 0, pathColour = 0, pathIndex = 0;
    struct PathSet {
        int32_t tool = 0;
        bool dashed = false;
        // A set of one colour draws in it and has no colours in the buffer.
        std::optional<uint32_t> colour;
        GLsizei segments = 0;
        // first and vertices locate the set in the position buffer. For a mixed-colour set they
        // locate it in the colour buffer as well.
        GLint first = 0; // first vertex
        GLsizei vertices = 0;
        // Its strips, or none when the set is drawn two vertices a segment.
        std::vector<GLint> stripFirst;
        // These arrays are handed straight to glMultiDrawArrays.
        std::vector<GLsizei> stripCount;
        struct Level {
            float tolerance;
            size_t offset; // in indices
            // The count is in indices, two for each segment.
            GLsizei count;
        };
        std::vector<Level> lod; // finest first
    };
    std::vector<PathSet> sets;
    struct Mesh {
        GLuint vao = 0, vbo = 0;
        GLsizei count = 0;
    };
    // Keyed by the caller's id. A second upload under the same id reuses the objects.
    std::map<int, Mesh> meshList;
};

GLRenderer::GLRenderer() : d_(std::make_unique<Impl>()) {}

bool GLRenderer::initialize() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return false;
    const QSurfaceFormat f = context->format();
    // Without a current context, below version 3.3, or when a shader fails, initialized_ stays
    // false and every other entry returns early.
    if (f.majorVersion() < 3 || (f.majorVersion() == 3 && f.minorVersion() < 3))
        return false;
    // Owned by the context: nothing to free when it goes.
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context);
    if (!gl_)
        return false;
    const auto build = [](QOpenGLShaderProgram& p, const char* vs, const char* fs) {
        return p.addShaderFromSourceCode(QOpenGLShader::Vertex, vs) &&
               p.addShaderFromSourceCode(QOpenGLShader::Fragment, fs) && p.link();
    };
    if (!build(d_->lines, kLineVertex, kLineFragment) || !build(d_->plain, kPlainVertex, kPlainFragment) ||
        !build(d_->points, kPointVertex, kPointFragment) ||
        !build(d_->meshes, kMeshVertex, kMeshFragment))
        return false;
    gl_->glGenVertexArrays(1, &d_->streamVao);
    gl_->glGenBuffers(1, &d_->streamVbo);
    gl_->glBindVertexArray(d_->streamVao);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->streamVbo);
    gl_->glEnableVertexAttribArray(0);
    // The stream array has positions only. drawLines sets useFixed, so the colour attribute is
    // never read there.
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TVector3f), nullptr);

    gl_->glGenVertexArrays(1, &d_->pathVao);
    gl_->glGenBuffers(1, &d_->pathPos);
    gl_->glGenBuffers(1, &d_->pathColour);
    gl_->glGenBuffers(1, &d_->pathIndex);
    // The path array records both attribute buffers and the element buffer, so binding pathVao
    // alone is enough to draw. Colours are four normalised bytes per vertex.
    gl_->glBindVertexArray(d_->pathVao);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathPos);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TVector3f), nullptr);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathColour);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);
    gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d_->pathIndex);
    gl_->glBindVertexArray(0);
    initialized_ = true;
    return true;
}

void GLRenderer::release() {
    // Does nothing unless initialize succeeded.
    if (!initialized_)
        return;
    for (auto& [id, m] : d_->meshList) {
        gl_->glDeleteVertexArrays(1, &m.vao);
        gl_->glDeleteBuffers(1, &m.vbo);
    }
    d_->meshList.clear();
    gl_->glDeleteVertexArrays(1, &d_->streamVao);
    gl_->glDeleteVertexArrays(1, &d_->pathVao);
    const GLuint buffers[] = {d_->streamVbo, d_->pathPos, d_->pathColour, d_->pathIndex};
    gl_->glDeleteBuffers(4, buffers);
    // The shader programs belong to this context; a new context gets new ones.
    d_ = std::make_unique<Impl>();
    job_.reset();
    stats_ = {};
    initialized_ = false;
}

// A toolpath's upload under way: each set's strips planned, the vertex
// buffers filled, then the coarser copies made, each a stretch at a time.
struct GLRenderer::PathJob {
    // The stages run in order, and each step function moves on by setting the next stage.
    enum class Stage { Plan, Place, Fill, Coarsen, Done };
    std::vector<PathSetInput> inputs;
    // Node counts are rounded down to even, so a trailing odd node is dropped: 7 nodes give 6,
    // which is 3 segments.
    std::vector<int32_t> counts; // each set's nodes, taken two by two
    Stage stage = Stage::Plan;
    // Each stage reuses this index and resets it when it hands over.
    size_t set = 0; // the set worked on
    std::vector<Impl::PathSet> sets;
    std::vector<PathStrips> plans;
    std::optional<StripPlanner> planner;
    // total counts the vertices of all sets. coloured counts only those of the mixed-colour sets,
    // which size the colour buffer.
    size_t total = 0, coloured = 0, segments = 0;
    // Filling: where the set's next vertex goes, and the piece gathered.
    VertexWalk walk;
    size_t at = 0;
    std::vector<TVector3f> positions;
    std::vector<uint32_t> colours;
    TExtent box;
    // Coarsening: the tolerance tried, the copy it starts from (empty: the
    // full path) and the copy being made, up to the segment reached.
    std::vector<float> tolerances;
    size_t tolerance = 0;
    std::vector<uint32_t> previous, level;
    // previousSize is what a new copy is compared against, starting at the set's node count.
    // levelFrom is the next input segment to coarsen.
    size_t previousSize = 0, levelFrom = 0;
    std::vector<uint32_t> indices;
    double workMs = 0;

    // Sets are compared by pointer, tool, dash and even node count. A set whose node count changed
    // restarts the job.
    bool sameInputs(const std::vector<PathSetInput>& other) const {
        if (other.size() != inputs.size())
            return false;
        for (size_t i = 0; i < other.size(); ++i)
            if (other[i].set != inputs[i].set || other[i].tool != inputs[i].tool ||
                other[i].dashed != inputs[i].dashed || other[i].set->nodeCount() / 2 * 2 != counts[i])
                return false;
        return true;
    }
};

GLRenderer::~GLRenderer() = default;

void GLRenderer::startPathUpload(const std::vector<PathSetInput>& inputs) {
    job_ = std::make_unique<PathJob>();
    job_->inputs = inputs;
    for (const PathSetInput& in : inputs)
        job_->counts.push_back(in.set->nodeCount() / 2 * 2);
    // The path uploaded before goes now; nothing of it is drawn meanwhile.
    d_->sets.clear();
    stats_.pathSegments = 0;
}

void GLRenderer::uploadPath(const std::vector<PathSetInput>& inputs) {
    startPathUpload(inputs);
    // With an infinite budget the loop never stops early, so the upload finishes in this call once
    // initialized.
    continuePathUpload(inputs, std::numeric_limits<double>::infinity());
}

// Returns true when the upload is done (or nothing is initialized) and false when the budget ran
// out. The caller then calls again with the same inputs, and different inputs restart the job.
bool GLRenderer::continuePathUpload(const std::vector<PathSetInput>& inputs, double budgetMs) {
    if (!initialized_)
        return true;
    if (!job_ || !job_->sameInputs(inputs))
        startPathUpload(inputs);
    PathJob& job = *job_;
    if (job.stage == PathJob::Stage::Done)
        return true;
    const auto started = std::chrono::steady_clock::now();
    const auto spentMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    };
    // Items (segments, vertices) of one stretch between looks at the clock.
    constexpr size_t kStretch = 65536;
    // At least one stretch a call, however small the budget.
    while (job.stage != PathJob::Stage::Done) {
        switch (job.stage) {
        case PathJob::Stage::Plan:
            planStep(job, kStretch);
            break;
        case PathJob::Stage::Place:
            placeSets(job);
            break;
        case PathJob::Stage::Fill:
            fillStep(job, kStretch);
            break;
        case PathJob::Stage::Coarsen:
            coarsenStep(job, kStretch);
            break;
        case PathJob::Stage::Done:
            break;
        }
        // The clock is checked only after each step. With a budget of 0, each call does one step,
        // for example one stretch of 65536 vertices.
        if (job.stage != PathJob::Stage::Done && spentMs() >= budgetMs) {
            job.workMs += spentMs();
            return false;
        }
    }
    job.workMs += spentMs();
    stats_.uploadMs = job.workMs;
    return true;
}

void GLRenderer::planStep(PathJob& job, size_t stretch) {
    if (job.set == job.inputs.size()) {
        job.stage = PathJob::Stage::Place;
        return;
    }
    const PathSetInput& in = job.inputs[job.set];
    const LineSet& lines = *in.set;
    const int32_t count = job.counts[job.set];
    // Each set gets its own planner, which keeps its state across calls until the set is planned.
    if (!job.planner) {
        job.planner.emplace(static_cast<size_t>(count / 2));
        Impl::PathSet set;
        set.tool = in.tool;
        set.dashed = in.dashed;
        // When the set has a single colour, no per-vertex colours are stored for it.
        if (const std::optional<TColor> one = lines.singleColour(count))
            set.colour = rgba(*one);
        set.segments = static_cast<GLsizei>(count / 2);
        job.sets.push_back(std::move(set));
    }
    const bool one = job.sets.back().colour.has_value();
    const auto& nodes = lines.nodes();
    const bool planned = job.planner->step(
        [&](size_t s) {
            // Segment s continues segment s-1 when node 2s-1 equals node 2s and, in a set of mixed
            // colours, their colours match too. For s = 1 that compares nodes 1 and 2.
            const auto end = static_cast<int32_t>(2 * s - 1);
            return nodes[static_cast<size_t>(end)] == nodes[static_cast<size_t>(end + 1)] &&
                   (one || lines.nodeColour(end) == lines.nodeColour(end + 1));
        },
        stretch);
    if (!planned)
        return;
    job.plans.push_back(job.planner->take());
    job.planner.reset();
    Impl::PathSet& set = job.sets.back();
    set.vertices = static_cast<GLsizei>(job.plans.back().vertexCount());
    job.total += job.plans.back().vertexCount();
    job.segments += static_cast<size_t>(set.segments);
    if (!set.colour)
        job.coloured += job.plans.back().vertexCount();
    ++job.set;
}

void GLRenderer::placeSets(PathJob& job) {
    // Sets of mixed colours first, so that the colour buffer covers them alone:
    // a toolpath of one colour a set (as a compile leaves it) then keeps four
    // bytes a node fewer. The drawing keeps the order of the inputs.
    size_t atColoured = 0, atSingle = job.coloured;
    for (size_t s = 0; s < job.sets.size(); ++s) {
        Impl::PathSet& set = job.sets[s];
        // There are two cursors: mixed-colour sets count up from 0 and single-colour sets from
        // `coloured`, so a mixed set's vertex index is also its colour index. For example, a
        // single-colour set A (10 vertices) followed by a mixed set B (6) gives B first = 0 and A
        // first = 6.
        size_t& at = set.colour ? atSingle : atColoured;
        set.first = static_cast<GLint>(at);
        at += static_cast<size_t>(set.vertices);
        const PathStrips& plan = job.plans[s];
        for (size_t r = 0; r < plan.runStarts.size(); ++r) {
            // Counting run starts in segments, each earlier strip has one vertex more than it has
            // segments, hence the + r. Runs of 3 and 2 segments starting at 0 and 3 give strips at
            // 0 (4 vertices) and 4 (3 vertices).
            set.stripFirst.push_back(set.first + static_cast<GLint>(plan.runStarts[r] + r));
            set.stripCount.push_back(static_cast<GLsizei>(plan.runLength(r) + 1));
        }
    }
    gl_->glBindVertexArray(0);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathPos);
    // Storage is allocated empty here and filled piece by piece with glBufferSubData. This also
    // drops the previous path's data.
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(job.total * sizeof(TVector3f)), nullptr,
                      GL_STATIC_DRAW);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathColour);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(job.coloured * 4), nullptr,
                      GL_STATIC_DRAW);
    stats_.pathSegments = static_cast<int64_t>(job.segments);
    job.set = 0;
    // Sets do not sit in buffer order, so the cursor starts at the first set's own offset.
    job.at = job.sets.empty() ? 0 : static_cast<size_t>(job.sets.front().first);
    job.stage = PathJob::Stage::Fill;
}

// Filled a piece at a time, so that no second copy of the path is made.
void GLRenderer::fillStep(PathJob& job, size_t stretch) {
    if (job.set == job.sets.size()) {
        // Coarser copies of the solid sets; the dashed rapids are few and
        // their pattern needs the real segment starts.
        const TVector3f size = job.box.empty() ? TVector3f{} : job.box.max - job.box.min;
        // The tolerances come from the largest side of the bounding box of every position filled.
        job.tolerances = lodTolerances(std::max({size.x, size.y, size.z}));
        job.set = 0;
        job.previousSize = static_cast<size_t>(job.counts.empty() ? 0 : job.counts.front());
        job.stage = PathJob::Stage::Coarsen;
        return;
    }
    const LineSet& lines = *job.inputs[job.set].set;
    const auto& nodes = lines.nodes();
    const Impl::PathSet& set = job.sets[job.set];
    const auto flush = [&] {
        gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathPos);
        gl_->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(job.at * sizeof(TVector3f)),
                             static_cast<GLsizeiptr>(job.positions.size() * sizeof(TVector3f)),
                             job.positions.data());
        if (!set.colour) {
            gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->pathColour);
            gl_->glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(job.at * 4),
                                 static_cast<GLsizeiptr>(job.colours.size() * 4), job.colours.data());
        }
        job.at += job.positions.size();
        job.positions.clear();
        job.colours.clear();
    };
    // The walk gets only the room left in the piece and hands over the node index of each vertex
    // the plan lays out, in order.
    const bool filled = job.walk.step(job.plans[job.set], stretch - job.positions.size(), [&](uint32_t n) {
        const TVector3f p = nodes[n];
        job.box.add(p);
        job.positions.push_back(p);
        if (!set.colour)
            job.colours.push_back(rgba(lines.nodeColour(static_cast<int32_t>(n))));
    });
    // A piece is written when it is full or the set is finished. A set's vertices are contiguous
    // from its first, so `at` just moves past each piece.
    if (job.positions.size() == stretch || (filled && !job.positions.empty()))
        flush();
    if (!filled)
        return;
    job.walk = {};
    // The next set may lie anywhere in the buffer, so the cursor jumps to its first vertex.
    if (++job.set < job.sets.size())
        job.at = static_cast<size_t>(job.sets[job.set].first);
}

// For each set, the tolerances are tried in order. Each copy is built from the last copy kept, or
// from the full path, stretch segments per call.
void GLRenderer::coarsenStep(PathJob& job, size_t stretch) {
    const auto nextSet = [&] {
        ++job.set;
        job.tolerance = 0;
        job.previous.clear();
        job.level.clear();
        job.levelFrom = 0;
        job.previousSize = job.set < job.counts.size() ? static_cast<size_t>(job.counts[job.set]) : 0;
    };
    if (job.set == job.sets.size()) {
        // The element buffer binding belongs to the vertex array, so pathVao is bound for the
        // upload. glFinish waits for the GL work to complete before the sets become drawable.
        gl_->glBindVertexArray(d_->pathVao);
        gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(job.indices.size() * 4),
                          job.indices.data(), GL_STATIC_DRAW);
        gl_->glBindVertexArray(0);
        gl_->glFinish();
        d_->sets = std::move(job.sets);
        job.stage = PathJob::Stage::Done;
        return;
    }
    Impl::PathSet& set = job.sets[job.set];
    // Dashed sets get no copies. A set is finished once every tolerance has been tried.
    if (set.dashed || job.tolerance == job.tolerances.size()) {
        nextSet();
        return;
    }
    const LineSet* lines = job.inputs[job.set].set;
    const auto& nodes = lines->nodes();
    const auto nodeAt = [&nodes](uint32_t i) { return nodes[i]; };
    const auto colourAt = [lines](uint32_t i) { return rgba(lines->nodeColour(static_cast<int32_t>(i))); };
    const auto nodeCount = static_cast<size_t>(job.counts[job.set]);
    const size_t inputs = lodInputSegments(nodeCount, job.previous);
    const size_t to = std::min(inputs, job.levelFrom + stretch);
    const float tolerance = job.tolerances[job.tolerance];
    coarseSegmentsOf(nodeAt, colourAt, job.previous, tolerance, job.levelFrom, to, job.level);
    job.levelFrom = to;
    if (to < inputs)
        return;
    // A copy is kept only where it draws clearly less than the one before.
    ++job.tolerance;
    std::vector<uint32_t> level = std::exchange(job.level, {});
    job.levelFrom = 0;
    // A rejected copy leaves `previous` as it was, so the next, larger tolerance starts from the
    // same base. Both sizes count two entries per segment.
    if (static_cast<double>(level.size()) > kLodKeepRatio * static_cast<double>(job.previousSize))
        return;
    set.lod.push_back({tolerance, job.indices.size(), static_cast<GLsizei>(level.size())});
    const auto base = static_cast<uint32_t>(set.first);
    for (uint32_t i : level)
        job.indices.push_back(base + job.plans[job.set].vertexOf(i));
    job.previousSize = level.size();
    job.previous = std::move(level);
}

void GLRenderer::uploadMesh(int id, const TMeshObject& mesh) {
    if (!initialized_)
        return;
    Impl::Mesh& m = d_->meshList[id];
    if (!m.vao) {
        gl_->glGenVertexArrays(1, &m.vao);
        gl_->glGenBuffers(1, &m.vbo);
    }
    std::vector<TVector3f> interleaved;
    interleaved.reserve(mesh.Vertices.size() * 2);
    for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
        interleaved.push_back(mesh.Vertices[i]);
        // A vertex without a normal gets +Z.
        interleaved.push_back(i < mesh.Normals.size() ? mesh.Normals[i] : TVector3f{0, 0, 1});
    }
    gl_->glBindVertexArray(m.vao);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(TVector3f)),
                 interleaved.data(), GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    // Interleaved as position then normal, so the stride is two vectors and the normal starts one
    // vector in.
    gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(TVector3f), nullptr);
    gl_->glEnableVertexAttribArray(1);
    gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 2 * sizeof(TVector3f),
                          reinterpret_cast<void*>(sizeof(TVector3f)));
    gl_->glBindVertexArray(0);
    m.count = static_cast<GLsizei>(mesh.Vertices.size());
}

void GLRenderer::drawLines(const RenderFrame& f, const LineBatch& b) {
    if (b.nodes.empty())
        return;
    QOpenGLShaderProgram& p = d_->lines;
    setMatrix(p, "mvp", f.camera.viewProjection(f.viewport) * b.model);
    p.setUniformValue("useFixed", true);
    setColour(p, "fixedColour", b.colour);
    p.setUniformValue("dashed", b.dashed);
    gl_->glLineWidth(b.width);
    gl_->glBindVertexArray(d_->streamVao);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->streamVbo);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.nodes.size() * sizeof(TVector3f)),
                 b.nodes.data(), GL_STREAM_DRAW);
    gl_->glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(b.nodes.size()));
    // The width goes back to 1 so that it does not carry over to later draws.
    gl_->glLineWidth(1);
}

void GLRenderer::drawPath(const RenderFrame& f) {
    stats_.drawnPathSegments = 0;
    if (d_->sets.empty())
        return;
    const Mat4 mvp = f.camera.viewProjection(f.viewport) * f.pathModel;
    // render binds lines before calling, so this matrix reaches it. plain is then bound to take
    // the same matrix.
    setMatrix(d_->lines, "mvp", mvp);
    d_->plain.bind();
    setMatrix(d_->plain, "mvp", mvp);
    // lodPixels expressed in world units at the target's distance. For example, 2 pixels at 10
    // pixels per unit gives 0.2.
    const double maxWorld = f.lodPixels / f.camera.pixelsPerUnit();
    gl_->glBindVertexArray(d_->pathVao);
    for (const Impl::PathSet& s : d_->sets) {
        const auto tool = static_cast<size_t>(s.tool);
        // A tool beyond the end of toolVisible is drawn.
        if (tool < f.toolVisible.size() && !f.toolVisible[tool])
            continue;
        if (s.colour && !s.dashed) {
            d_->plain.bind();
            setColour(d_->plain, "colour", *s.colour);
            // A solid single-colour set takes the plain program with the colour attribute off. The
            // colour buffer does not cover these sets.
            gl_->glDisableVertexAttribArray(1);
        } else {
            QOpenGLShaderProgram& p = d_->lines;
            p.bind();
            p.setUniformValue("dashed", s.dashed);
            p.setUniformValue("useFixed", s.colour.has_value());
            if (s.colour) {
                setColour(p, "fixedColour", *s.colour);
                gl_->glDisableVertexAttribArray(1);
            } else {
                gl_->glEnableVertexAttribArray(1);
            }
        }
        const Impl::PathSet::Level* level = nullptr;
        // The copies are finest first, so the last one that fits is the coarsest. A lodPixels of
        // zero or less always draws the full path.
        for (const auto& l : s.lod)
            if (f.lodPixels > 0 && l.tolerance <= maxWorld)
                level = &l;
        if (!level) {
            if (s.stripFirst.empty()) {
                // Drawn in pieces of kDrawPieceVertices, each followed by a glFlush.
                forEachPiece(static_cast<size_t>(s.vertices), kDrawPieceVertices, [&](size_t first, size_t count) {
                    gl_->glDrawArrays(GL_LINES, s.first + static_cast<GLint>(first), static_cast<GLsizei>(count));
                    gl_->glFlush();
                });
            } else {
                forEachStripPiece(s.stripCount, kDrawPieceVertices, [&](size_t from, size_t to) {
                    gl_->glMultiDrawArrays(GL_LINE_STRIP, s.stripFirst.data() + from, s.stripCount.data() + from,
                                           static_cast<GLsizei>(to - from));
                    gl_->glFlush();
                });
            }
            stats_.drawnPathSegments += s.segments;
        } else {
            forEachPiece(static_cast<size_t>(level->count), kDrawPieceVertices, [&](size_t first, size_t count) {
                gl_->glDrawElements(GL_LINES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>((level->offset + first) * sizeof(uint32_t)));
                gl_->glFlush();
            });
            stats_.drawnPathSegments += level->count / 2;
        }
    }
    gl_->glBindVertexArray(0);
    // Left bound because drawLines runs next and sets its uniforms on this program.
    d_->lines.bind();
}

void GLRenderer::render(const RenderFrame& f) {
    if (!initialized_)
        return;
    ++stats_.frames;
    const uint32_t bg = f.background;
    gl_->glViewport(0, 0, f.viewport.width, f.viewport.height);
    gl_->glClearColor(static_cast<float>(bg & 0xFF) / 255.0f, static_cast<float>((bg >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((bg >> 16) & 0xFF) / 255.0f, 1.0f);
    gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl_->glEnable(GL_DEPTH_TEST);
    gl_->glDepthFunc(GL_LEQUAL);
    // Culling is off so that meshes of either winding show both faces.
    gl_->glDisable(GL_CULL_FACE);
    gl_->glEnable(GL_PROGRAM_POINT_SIZE);
    // The dash pattern needs this: it makes the flat vStart the first vertex of each segment.
    gl_->glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    const Mat4 viewProjection = f.camera.viewProjection(f.viewport);

    d_->meshes.bind();
    // The light comes from the camera's direction, which is the head light the mesh shader
    // expects.
    const Vec3 light = normalized(f.camera.position - f.camera.target);
    d_->meshes.setUniformValue("lightDir", static_cast<float>(light.x), static_cast<float>(light.y),
                               static_cast<float>(light.z));
    for (const MeshDraw& m : f.meshes) {
        const auto it = d_->meshList.find(m.id);
        if (it == d_->meshList.end() || it->second.count == 0)
            continue;
        setMatrix(d_->meshes, "mvp", viewProjection * m.model);
        setMatrix(d_->meshes, "model", m.model);
        setColour(d_->meshes, "colour", m.colour);
        gl_->glBindVertexArray(it->second.vao);
        gl_->glDrawArrays(GL_TRIANGLES, 0, it->second.count);
    }

    d_->lines.bind();
    // The line vertex shader turns clip positions into pixels with this size.
    d_->lines.setUniformValue("viewport", static_cast<float>(f.viewport.width),
                              static_cast<float>(f.viewport.height));
    drawPath(f);
    for (const LineBatch& b : f.lines)
        drawLines(f, b);

    d_->points.bind();
    for (const PointBatch& b : f.points) {
        if (b.points.empty())
            continue;
        setMatrix(d_->points, "mvp", viewProjection * b.model);
        setColour(d_->points, "colour", b.colour);
        d_->points.setUniformValue("pointSize", b.size);
        d_->points.setUniformValue("smoothPoint", b.smooth);
        gl_->glBindVertexArray(d_->streamVao);
        gl_->glBindBuffer(GL_ARRAY_BUFFER, d_->streamVbo);
        gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.points.size() * sizeof(TVector3f)),
                     b.points.data(), GL_STREAM_DRAW);
        gl_->glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(b.points.size()));
    }
    gl_->glBindVertexArray(0);
    // The frame ends with no program bound and the depth test off.
    d_->points.release();
    gl_->glDisable(GL_DEPTH_TEST);
}

} // namespace sparvel::scene
