#pragma once
// Our OpenGL 3.3 core renderer: toolpath line sets in vertex buffers uploaded
// once per compile (with coarser copies for drawing from afar), rapids dashed
// in the shader, and per frame the small things: lines, points, meshes with a
// material colour. It draws into whatever context is current; the widget owns
// the context.

#include "toolpath/model/scene.h"
#include "toolpath/stl_mesh.h"
#include "ui_base/scene/camera.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <memory>
#include <vector>

namespace sparvel::scene {

// RGBA bytes as one value, red lowest.
inline uint32_t rgba(TColor c, uint8_t alpha = 255) {
    return static_cast<uint32_t>(c & 0xFFFFFF) | static_cast<uint32_t>(alpha) << 24;
}

// One line set of the toolpath and the tool it belongs to.
struct PathSetInput {
    const LineSet* set = nullptr;
    int32_t tool = 0;    // index of the tool, for hiding
    bool dashed = false; // rapids
};

struct LineBatch {
    std::vector<TVector3f> nodes; // pairs
    uint32_t colour = 0xFFFFFFFF;
    Mat4 model = Mat4::identity();
    bool dashed = false;
    float width = 1;
};

struct PointBatch {
    std::vector<TVector3f> points;
    uint32_t colour = 0xFFFFFFFF;
    Mat4 model = Mat4::identity();
    float size = 4;
    bool smooth = true;
};

// A mesh uploaded once, drawn by its id.
struct MeshDraw {
    int id = -1;
    uint32_t colour = 0xFFC0C0C0;
    Mat4 model = Mat4::identity();
};

struct RenderFrame {
    Camera camera;
    Viewport viewport;
    uint32_t background = 0xFF000000;
    Mat4 pathModel = Mat4::identity();
    std::vector<bool> toolVisible; // by tool index; missing means visible
    // Pixels a coarse copy may be off by; 0 draws the full path always.
    double lodPixels = 1.0;
    std::vector<LineBatch> lines;
    std::vector<PointBatch> points;
    std::vector<MeshDraw> meshes;
};

struct RenderStats {
    int64_t pathSegments = 0;      // segments of the toolpath in the buffers
    int64_t drawnPathSegments = 0; // drawn in the last frame
    double uploadMs = 0;
    int64_t frames = 0; // drawn since the renderer started
};

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // With the context current; false when it offers no OpenGL 3.3 core.
    bool initialize();
    // Frees the GL objects; with the context current.
    void release();
    bool initialized() const { return initialized_; }

    // The toolpath of a compile: replaces what was uploaded before, at once.
    void uploadPath(const std::vector<PathSetInput>& sets);
    void clearPath() { uploadPath({}); }
    // The same in steps, so that no frame holds the window for long with a
    // path of millions of segments: the path uploaded before goes now, and
    // each call to continue works on the upload for about `budgetMs`. True
    // once the path is all uploaded (and drawn from then on). Every call
    // names the same sets, read again each time (the model may have moved
    // them); sets that differ from the ones started with start it anew.
    void startPathUpload(const std::vector<PathSetInput>& sets);
    bool continuePathUpload(const std::vector<PathSetInput>& sets, double budgetMs);
    // A mesh for MeshDraw; the same id replaces it.
    void uploadMesh(int id, const TMeshObject& mesh);

    void render(const RenderFrame& frame);
    const RenderStats& stats() const { return stats_; }

private:
    struct Impl;
    struct PathJob;
    std::unique_ptr<Impl> d_;
    std::unique_ptr<PathJob> job_;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    bool initialized_ = false;
    RenderStats stats_;

    void drawLines(const RenderFrame& f, const LineBatch& b);
    void drawPath(const RenderFrame& f);
    // The upload's stages, each at most `stretch` segments or vertices a call.
    void planStep(PathJob& job, size_t stretch);
    void placeSets(PathJob& job);
    void fillStep(PathJob& job, size_t stretch);
    void coarsenStep(PathJob& job, size_t stretch);
};

} // namespace sparvel::scene
