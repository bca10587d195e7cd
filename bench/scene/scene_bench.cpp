// Upload and frame time of the 3D view's renderer on huge toolpaths.
//
// Run under Xvfb (Mesa llvmpipe):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/scene_bench
//   [--benchmark_filter=1000000]
//
// The path is a surfacing raster over 200 x 200 mm (a rippled surface cut in
// rows of short feed segments, a dashed rapid back at each row's end), as CAM
// output of a 3D part looks, in 1M and 10M feed segments. Frames draw into a
// 1280 x 1024 frame buffer and wait for the rasteriser (glFinish).
//
// - Upload/N: the toolpath into vertex buffers with its coarser copies, as
//   after a compile ("segments/s"). Target at 1M: under 0.3 s.
// - FrameWhole/N: the whole work in an isometric view, levels of detail on
//   ("drawn": segments actually drawn). Target at 1M: under 50 ms.
// - FrameOrbit/N: the same while the camera turns 3 degrees a frame, as
//   orbiting with the mouse does.
// - FrameFullDetail/N: every segment drawn, for comparison.

#include <benchmark/benchmark.h>

#include "toolpath/model/scene.h"
#include "ui_base/scene/gl_renderer.h"
#include "ui_base/scene/view_control.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>

#include <cmath>
#include <memory>

namespace {

using namespace sparvel;
using namespace sparvel::scene;

constexpr Viewport kViewport{1280, 1024};

struct Path {
    LineSet feed{RGBToInt(255, 255, 0), kSolidPattern};
    LineSet rapids{RGBToInt(255, 255, 255), kDashedPattern};
};

std::unique_ptr<Path> raster(int64_t segments) {
    auto p = std::make_unique<Path>();
    const int rows = 1000;
    const int64_t perRow = segments / rows;
    const float step = 200.0f / static_cast<float>(perRow);
    const auto z = [](float x, float y) { return 2 * std::sin(x * 0.1f) * std::cos(y * 0.07f); };
    for (int r = 0; r < rows; ++r) {
        const float y = 200.0f * r / rows;
        TVector3f prev{0, y, z(0, y)};
        for (int64_t i = 1; i <= perRow; ++i) {
            const float x = step * static_cast<float>(i);
            const TVector3f next{x, y, z(x, y)};
            p->feed.AddNode(prev);
            p->feed.AddNode(next);
            prev = next;
        }
        p->rapids.AddNode(prev);
        p->rapids.AddNode({0, y + 0.2f, 5});
    }
    return p;
}

struct GL {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    GLRenderer renderer;
    bool ok = false;

    GL() {
        QSurfaceFormat f;
        f.setVersion(3, 3);
        f.setProfile(QSurfaceFormat::CoreProfile);
        f.setDepthBufferSize(24);
        surface.setFormat(f);
        surface.create();
        context.setFormat(f);
        if (!context.create() || !context.makeCurrent(&surface))
            return;
        fbo = std::make_unique<QOpenGLFramebufferObject>(
            kViewport.width, kViewport.height, QOpenGLFramebufferObject::Depth);
        fbo->bind();
        ok = renderer.initialize();
    }
};

// Made after the application object and gone before it.
std::unique_ptr<GL> glInstance;
GL& gl() {
    if (!glInstance)
        glInstance = std::make_unique<GL>();
    return *glInstance;
}

Path& path(int64_t segments) {
    // One size in memory at a time.
    static int64_t size = 0;
    static std::unique_ptr<Path> cached;
    if (!cached || size != segments) {
        cached.reset();
        cached = raster(segments);
        size = segments;
    }
    return *cached;
}

std::vector<PathSetInput> inputs(Path& p) {
    return {{&p.rapids, 0, true}, {&p.feed, 0, false}};
}

RenderFrame isometric() {
    WorkFrame w;
    w.compiledOK = true;
    w.zeroExtent = false;
    w.minExtent = {0, 0, -2};
    w.maxExtent = {200, 200, 5};
    RenderFrame f;
    f.viewport = kViewport;
    SetView(f.camera, StandardView::Isometric, w, kViewport);
    return f;
}

bool ready(benchmark::State& state) {
    if (!gl().ok) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run)");
        return false;
    }
    return true;
}

void Upload(benchmark::State& state) {
    if (!ready(state))
        return;
    Path& p = path(state.range(0));
    for (auto _ : state)
        gl().renderer.uploadPath(inputs(p));
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void frames(benchmark::State& state, double lodPixels, double turnDeg) {
    if (!ready(state))
        return;
    Path& p = path(state.range(0));
    gl().renderer.uploadPath(inputs(p));
    RenderFrame f = isometric();
    f.lodPixels = lodPixels;
    for (auto _ : state) {
        f.camera.moveAroundTarget(0, turnDeg);
        gl().renderer.render(f);
        QOpenGLContext::currentContext()->functions()->glFinish();
    }
    state.counters["drawn"] = static_cast<double>(gl().renderer.stats().drawnPathSegments);
}

void FrameWhole(benchmark::State& state) {
    frames(state, 1.0, 0);
}
void FrameOrbit(benchmark::State& state) {
    frames(state, 1.0, 3);
}
void FrameFullDetail(benchmark::State& state) {
    frames(state, 0, 0);
}

BENCHMARK(Upload)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameWhole)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameOrbit)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FrameFullDetail)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    glInstance.reset();
    return 0;
}
