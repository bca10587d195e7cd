/*
 * Keeps the 3D view's scene state, set by the main window's calls (tool placement, work origin,
 * scan objects, extents box, camera flags), and turns it into a RenderFrame for GLRenderer plus a
 * QPainter overlay. Calls that change what is shown only set flags and ask for a frame; the GL
 * work waits for glInitialized, beforeFrame and buildFrame, which the base widget calls.
 * beforeFrame uploads dirty meshes and feeds the toolpath to the renderer a share per frame,
 * asking for another frame until the upload completes. Tool positions ask for a frame only when
 * toolFrames_ says one is due, and a single-shot timer covers the last position. A short left
 * click with no drag picks a move and emits its source line.
 */
#include "ui_base/scene/main_view_3d.h"

#include "platform/clock.h"
#include "toolpath/model/gcode_lines.h"
#include "ui_base/scene/overlay_texts.h"
#include "ui_base/scene/picking.h"
#include "ui_base/scene/scan_points.h"
#include "ui_base/scene/shapes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sparvel::scene {

namespace {

// Also passed to scene::UpdateToolPosition, so the placement and the cylinder uploaded as
// kToolBody agree on the tool's length.
constexpr double kToolLength = 50;   // the drawn tool, mm
constexpr float kToolRadius = 2.5f;  // mm
constexpr float kRotaryPartRadius = 20;
// Multiplied by orgScale_ both for the cross in buildFrame and for the X, Y and Z letters in
// paintOverlay, so the letters sit at the arms' ends.
constexpr double kAxisCrossLength = 10; // times OrgScale
// The share of a frame's time that goes on uploading a long toolpath.
constexpr double kPathUploadShareMs = 20;

// Each drawn object needs its own id: uploading under an id already used replaces that mesh.
enum MeshId { kToolBody = 1, kToolTipMesh, kOriginDisk, kRotaryPart, kScanMesh };

// Goes through RGBToInt and then rgba, which puts alpha in the top byte.
uint32_t rgbaOf(int r, int g, int b, int a = 255) {
    return rgba(RGBToInt(r, g, b), static_cast<uint8_t>(a));
}

// Two nodes make one segment, since a LineBatch takes its nodes in pairs.
std::vector<TVector3f> segment(Vec3 a, Vec3 b) {
    return {toVector3f(a), toVector3f(b)};
}

} // namespace

MainView3D::MainView3D(MainView3DHost& host, QWidget* parent)
    : SceneGLWidget(parent), host_(host) {
    toolFrameTimer_.setSingleShot(true);
    // Should the positions stop coming, the last one is still drawn.
    connect(&toolFrameTimer_, &QTimer::timeout, this, [this] {
        // The last frame already shows the tool where it stands, so there is nothing left to draw.
        if (toolShownAsDrawn())
            return;
        toolFrames_.due(realClock().tickCountMs(), true);
        requestFrame();
    });
    // Fills config_, which the next line reads, so it must come first.
    applyConfiguration();
    // Clamping keeps a stored value outside the four standard views castable: 7 becomes 3, -1
    // becomes 0.
    view_ = static_cast<StandardView>(std::clamp(config_->InitialView, 0, 3));
}

MainView3D::~MainView3D() = default;

// Without a model the extents keep their defaults; the X and Y soft limits always come from the
// configuration.
WorkFrame MainView3D::workFrame() const {
    WorkFrame w;
    w.compiledOK = host_.CompiledOK();
    if (TGCodeLines* m = host_.model()) {
        w.zeroExtent = m->ZeroExtent();
        w.minExtent = toVec(m->MinExtent());
        w.maxExtent = toVec(m->MaxExtent());
    }
    w.xMin = config_->Axis[0].MinLim;
    w.xMax = config_->Axis[0].MaxLim;
    w.yMin = config_->Axis[1].MinLim;
    w.yMax = config_->Axis[1].MaxLim;
    return w;
}

bool MainView3D::SetContainer() {
    TGCodeLines* m = host_.model();
    // Marked even when there is no model, so the next beforeFrame starts an upload of no sets and
    // the old path goes.
    markPathChanged();
    if (!m) {
        container_.reset();
        requestFrame();
        return false;
    }
    // Returns false without a model; otherwise whatever the measured container says about the
    // limits.
    container_ = scene::SetContainer(Extents::of(*m), *config_);
    requestFrame();
    return container_->FileOutOfLimits;
}

void MainView3D::ClearGraphics() {
    container_.reset();
    // The path leaves now, not on the next frame; the mark makes the next frame upload whatever
    // the model then holds.
    releasePath();
    markPathChanged();
    requestFrame();
}

void MainView3D::applyConfiguration() {
    config_ = host_.config();
    const ConfigSnapshot& c = *config_;
    // Built on the CPU here; the meshes need the GL context, so they are only marked for
    // beforeFrame.
    grid_ = gridLines(static_cast<float>(c.Axis[0].MinLim), static_cast<float>(c.Axis[0].MaxLim),
                      static_cast<float>(c.Axis[1].MinLim), static_cast<float>(c.Axis[1].MaxLim),
                      static_cast<float>(c.GridStep), static_cast<float>(c.GridZPos));
    meshesDirty_ = true;
    requestFrame();
}

void MainView3D::UpdateToolPosition(const TNCPosition& machine, double toolOffsetMm) {
    placement_ = scene::UpdateToolPosition(machine, toolOffsetMm, kToolLength, *config_);
    // While following, every new position moves the camera target onto the tip.
    if (following_)
        camera().target = placement_.toolTip;
    if (toolShownAsDrawn()) {
        toolFrameTimer_.stop();
        return;
    }
    // A frame goes with the call that brings the position, so that it is
    // composed with whatever else the same poll changed in the window.
    if (toolFrames_.due(realClock().tickCountMs())) {
        toolFrameTimer_.stop();
        requestFrame();
        return;
    }
    // While the tool moves the next position comes before this runs out.
    toolFrameTimer_.start(kTrailingFrameMs);
}

bool MainView3D::toolShownAsDrawn() const {
    // False until a frame has been drawn; afterwards it compares the drawn placement with the
    // current one under the camera and viewport of that frame.
    return drawnAny_ && !toolMovedOnScreen(drawnCamera_, drawnViewport_, drawnPlacement_, placement_);
}

void MainView3D::UpdateToolPositionSteps(const TIPosition& steps, double toolOffsetMm) {
    UpdateToolPosition(stepsToPosition(steps, *config_), toolOffsetMm);
}

void MainView3D::setWorkOrigin(const TNCPosition& offset) {
    // Only x, y and z of the offset place the marker.
    workOrigin_ = {offset.x, offset.y, offset.z};
    ScaleOrigin();
    requestFrame();
}

void MainView3D::SetView(StandardView v) {
    view_ = v;
    scene::SetView(camera(), v, workFrame(), viewport());
    // Cleared so that resizeGL frames the view again after a resize.
    cameraMoved_ = false;
    ScaleOrigin();
    requestFrame();
}

void MainView3D::zoomByWheel(int wheelDelta) {
    camera().adjustDistanceToTarget(wheelZoomFactor(wheelDelta));
    // The scales depend on the camera, so every zoom has to recompute them.
    ScaleOrigin();
    requestFrame();
}

void MainView3D::ScaleOrigin() {
    // `{}` measures at the scene origin for the axis cross; the second call measures at the work
    // origin for its marker.
    orgScale_ = originScale(camera(), {});
    workOriginScale_ = originScale(camera(), workOrigin_);
}

void MainView3D::setFollowToolChecked(bool checked) {
    followChecked_ = checked;
    // Following starts only while the host reports the tool moving, yet the target jumps to the
    // tip in either case.
    following_ = checked && host_.toolMoving();
    camera().target = placement_.toolTip;
    requestFrame();
}

void MainView3D::Followtool() {
    // Has no effect unless the menu item is checked.
    if (!followChecked_)
        return;
    following_ = true;
    camera().target = placement_.toolTip;
    requestFrame();
}

void MainView3D::StopFollowTool() {
    if (!followChecked_)
        return;
    // The target stays where the tool was.
    following_ = false;
    camera().target = placement_.toolTip;
}

void MainView3D::setShowWorkExtents(bool show) {
    showExtents_ = show;
    requestFrame();
}

void MainView3D::setShowContourNodes(bool show) {
    // The flag lives in the model, which buildFrame reads; without a model the call only asks for
    // a frame.
    if (TGCodeLines* m = host_.model())
        m->SetContourVisible(show);
    requestFrame();
}

int32_t MainView3D::AddPointsToScan(std::span<const TScanDataPoint> buffer) {
    // Appends to scanPoints_ and passes on the count the helper reports.
    const int32_t added = scene::AddPointsToScan(buffer, *config_, scanPoints_);
    requestFrame();
    return added;
}

void MainView3D::setScanMesh(std::optional<TMeshObject> mesh) {
    scanMesh_ = std::move(mesh);
    scanMeshDirty_ = true;
    requestFrame();
}

void MainView3D::setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) {
    scanVolume_ = box;
    requestFrame();
}

void MainView3D::ClearScanObjects() {
    scanPoints_.clear();
    // Marks the scan mesh dirty and asks for a frame, so the cleared volume below is gone in that
    // same frame.
    setScanMesh(std::nullopt);
    scanVolume_.reset();
}

bool MainView3D::tipVisible() const {
    // The same test as in buildFrame, which draws the tip point only when TipSize is positive.
    return config_->TipSize > 0;
}

void MainView3D::resizeGL(int, int) {
    // A new size frames the view again until the operator moves the camera.
    if (!cameraMoved_)
        SetView(view_);
}

void MainView3D::uploadMeshes(GLRenderer& renderer) {
    // Both cylinders use the same constants as the tool placement, so mesh and position line up.
    renderer.uploadMesh(kToolBody, cylinderMesh(kToolRadius, static_cast<float>(kToolLength)));
    renderer.uploadMesh(kToolTipMesh, cylinderMesh(0.6f, 3));
    renderer.uploadMesh(kOriginDisk, diskMesh(1));
    renderer.uploadMesh(kRotaryPart, rotaryPartMesh(kRotaryPartRadius));
    meshesDirty_ = false;
}

void MainView3D::glInitialized(GLRenderer& renderer) {
    // A new context has empty buffers, so meshes, path and scan mesh are all queued for upload
    // again.
    uploadMeshes(renderer);
    markPathChanged();
    scanMeshDirty_ = true;
}

void MainView3D::beforeFrame(GLRenderer& renderer) {
    if (meshesDirty_)
        uploadMeshes(renderer);
    if (scanMeshDirty_) {
        // With no scan mesh an empty one is uploaded under kScanMesh, replacing the old;
        // buildFrame draws it only while scanMesh_ holds one.
        renderer.uploadMesh(kScanMesh, scanMesh_ ? *scanMesh_ : TMeshObject{});
        scanMeshDirty_ = false;
    }
    if (!pathDirty_)
        return;
    // Read from the model afresh each frame: the upload takes several.
    std::vector<PathSetInput> sets;
    if (TGCodeLines* m = host_.model()) {
        // Three sets per tool, rapids dashed, each carrying the tool index that
        // RenderFrame::toolVisible is indexed by.
        for (int32_t i = 0; i < m->ToolCount(); ++i) {
            const TGraphicTool* t = m->Tool(i);
            sets.push_back({&t->Rapids(), i, true});
            sets.push_back({&t->LinearFeed(), i, false});
            sets.push_back({&t->ArcFeed(), i, false});
        }
    }
    // Reads and clears the flag in one step: the upload starts once per change, and later frames
    // only continue it.
    if (std::exchange(pathRestart_, false))
        renderer.startPathUpload(sets);
    // A frame uploads a share of a long path and asks for the next: the
    // window's thread is never held for the whole of it, and Stop, the polls
    // and the moving tool are served between the shares.
    if (renderer.continuePathUpload(sets, kPathUploadShareMs))
        pathDirty_ = false;
    else
        requestFrame();
}

void MainView3D::buildFrame(RenderFrame& f) {
    const ConfigSnapshot& c = *config_;
    f.camera = camera();
    // What is drawn is recorded here; toolShownAsDrawn compares against these copies.
    drawnPlacement_ = placement_;
    drawnCamera_ = f.camera;
    // The viewport is taken from the frame as it arrives; buildFrame never sets it.
    drawnViewport_ = f.viewport;
    drawnAny_ = true;
    f.background = rgba(c.clBackg);
    f.pathModel = placement_.workPart;
    TGCodeLines* model = host_.model();
    if (model) {
        // Indexed the same way as the tool index given with each path set in beforeFrame.
        for (int32_t i = 0; i < model->ToolCount(); ++i)
            f.toolVisible.push_back(model->Tool(i)->Visible());
    }

    f.lines.push_back({grid_, rgba(c.clGrid), Mat4::identity(), false, 1});
    // The axis cross at the scene origin, a constant size on screen.
    const double axis = kAxisCrossLength * orgScale_;
    f.lines.push_back({segment({}, {axis, 0, 0}), rgbaOf(255, 0, 0), Mat4::identity(), false, 2});
    f.lines.push_back({segment({}, {0, axis, 0}), rgbaOf(0, 255, 0), Mat4::identity(), false, 2});
    f.lines.push_back({segment({}, {0, 0, axis}), rgbaOf(0, 96, 255), Mat4::identity(), false, 2});

    // The work origin: a disk and a small cross scaled like the axis cross.
    const Mat4 origin = Mat4::translation(workOrigin_) * Mat4::scaling({workOriginScale_ * 2, workOriginScale_ * 2, workOriginScale_ * 2});
    f.meshes.push_back({kOriginDisk, rgbaOf(255, 160, 0), origin});
    std::vector<TVector3f> cross;
    for (int k = 0; k < 3; ++k) {
        Vec3 d;
        // One axis per pass; the pair runs from -4 to +4 along it.
        d[k] = 4;
        cross.push_back(toVector3f(d * -1));
        cross.push_back(toVector3f(d));
    }
    f.lines.push_back({cross, rgbaOf(255, 160, 0), origin, false, 1});

    // Tool body, tip cylinder and tip point.
    if (!c.poHideTool) {
        f.meshes.push_back({kToolBody, rgba(c.clTool), Mat4::translation(placement_.toolBody)});
        f.meshes.push_back({kToolTipMesh, rgba(c.clTool),
                            Mat4::translation(placement_.toolTip + Vec3{0, 0, 1.5})});
    }
    if (c.TipSize > 0)
        f.points.push_back({{toVector3f(placement_.toolTip)}, rgba(c.clToolTip), Mat4::identity(),
                            static_cast<float>(c.TipSize), true});

    // The rotary parts of the axes the machine has.
    for (int r = 0; r < 3; ++r)
        if (c.numberOfAxes() > 3 + r)
            f.meshes.push_back({kRotaryPart, rgbaOf(90, 110, 140),
                                placement_.rotaryParts[static_cast<size_t>(r)]});

    if (model && model->ContourVisible()) {
        for (int32_t i = 0; i < model->ToolCount(); ++i) {
            const TGraphicTool* t = model->Tool(i);
            // Hidden tools' nodes are skipped like their lines; the nodes take the work part's
            // matrix, as the path does.
            if (!t->Visible())
                continue;
            PointBatch b;
            for (int32_t k = 0; k < t->ContourNodes().count(); ++k)
                b.points.push_back(t->ContourNodes().point(k));
            b.colour = rgba(t->ContourNodes().Color);
            b.model = placement_.workPart;
            b.size = t->ContourNodes().PointSize;
            f.points.push_back(std::move(b));
        }
    }

    if (showExtents_ && container_) {
        const Vec3 half = container_->size * 0.5;
        // Corners are centre ∓ half the size, in the work part's frame like the path.
        f.lines.push_back({boxEdges(toVector3f(container_->centre - half),
                                    toVector3f(container_->centre + half)),
                           rgbaOf(200, 200, 200), placement_.workPart, false, 1});
    }

    if (!scanPoints_.empty())
        f.points.push_back({scanPoints_, rgba(c.clScanPoints), Mat4::identity(), 3, true});
    if (scanMesh_)
        f.meshes.push_back({kScanMesh, rgbaOf(170, 170, 200), Mat4::identity()});
    // Drawn dashed in world coordinates, without the work part's matrix.
    if (scanVolume_)
        f.lines.push_back({boxEdges(scanVolume_->first, scanVolume_->second),
                           rgbaOf(0, 200, 255), Mat4::identity(), true, 1});
}

void MainView3D::paintOverlay(QPainter& p, const RenderFrame& f) {
    const ConfigSnapshot& c = *config_;
    // `centred`: the text's middle sits on the point, just below it (the
    // extents lengths under their edges); else it starts there (axis letters).
    const auto drawAt = [&](Vec3 world, const QString& text, QColor colour, double angle,
                            bool centred) {
        const auto s = f.camera.worldToScreen(world, f.viewport);
        // A point that does not project, or projects outside integer range, gets no label.
        if (!s || !IsValidInteger(s->x) || !IsValidInteger(s->y))
            return;
        p.save();
        p.setPen(colour);
        p.translate(s->x, s->y);
        p.rotate(-angle);
        const QFontMetrics fm(p.font());
        if (centred)
            p.drawText(-fm.horizontalAdvance(text) / 2, fm.ascent() + 2, text);
        else
            p.drawText(2, -2, text);
        p.restore();
    };
    QFont font = p.font();

    if (showExtents_ && container_) {
        font.setPointSize(9);
        p.setFont(font);
        const Vec3 lo = container_->centre - container_->size * 0.5;
        const Vec3 hi = container_->centre + container_->size * 0.5;
        // Each length sits at the middle of one box edge: X on the low-y low-z edge, Y on the
        // high-x low-z edge, Z on the low-x low-y edge.
        const Vec3 at[3] = {{container_->centre.x, lo.y, lo.z},
                            {hi.x, container_->centre.y, lo.z},
                            {lo.x, lo.y, container_->centre.z}};
        const Vec3 along[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; ++k) {
            // Label points and directions go through the work part's matrix, as the box lines do.
            const Vec3 w = placement_.workPart.transformPoint(at[k]);
            double angle = GetVectorToScreenAngle(f.camera, f.viewport, w,
                                                  placement_.workPart.transformDirection(along[k]));
            if (k == 2)
                angle = -angle;
            const auto i = static_cast<size_t>(k);
            drawAt(w, QString::fromStdString(container_->texts[i]),
                   container_->outOfLimits[i] ? Qt::red : Qt::white, angle, true);
        }
    }

    font.setPointSize(8);
    p.setFont(font);
    const double axis = kAxisCrossLength * orgScale_;
    drawAt({axis, 0, 0}, QStringLiteral("X"), Qt::white, 0, false);
    drawAt({0, axis, 0}, QStringLiteral("Y"), Qt::white, 0, false);
    drawAt({0, 0, axis}, QStringLiteral("Z"), Qt::white, 0, false);

    const OverlayState o = host_.overlay();
    const auto corner = [&](int size, int x, int y, const std::string& text) {
        font.setPointSize(size);
        p.setFont(font);
        p.setPen(Qt::yellow);
        p.drawText(x, y + QFontMetrics(font).ascent(), QString::fromStdString(text));
    };
    // Records what this paint shows, for cycleTextShown.
    cycleTextShown_ = o.CycleStarted;
    if (o.CycleStarted)
        corner(10, 5, 35, cycleText(o.CycleNumber, o.cycleRuns));
    // Scanner info takes the top corner in place of feed and speed; the cycle count sits lower, at
    // y 35.
    if (o.ShowScannerInfo)
        corner(10, 5, 5, scanText(o.scanSamples, o.scanSamplesPerHour, o.scanPercentDone));
    else if (c.ShowFSScene)
        corner(12, 5, 5, feedSpeedText(o.feed, o.feedOverride, o.spindleSpeed));
}

void MainView3D::mousePressEvent(QMouseEvent* e) {
    const double dpr = devicePixelRatioF();
    // Scaled to device pixels, as in the move and release handlers, so the click test compares
    // like with like.
    const int x = static_cast<int>(e->position().x() * dpr), y = static_cast<int>(e->position().y() * dpr);
    mouse_.press(x, y);
    pressX_ = x;
    pressY_ = y;
    dragged_ = false;
}

void MainView3D::mouseMoveEvent(QMouseEvent* e) {
    const double dpr = devicePixelRatioF();
    uint8_t buttons = 0;
    if (e->buttons() & Qt::LeftButton)
        buttons |= kLeftButton;
    if (e->buttons() & Qt::RightButton)
        buttons |= kRightButton;
    if (e->buttons() & Qt::MiddleButton)
        buttons |= kMiddleButton;
    uint8_t mods = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        mods |= kShift;
    if (e->modifiers() & Qt::ControlModifier)
        mods |= kCtrl;
    if (e->modifiers() & Qt::AltModifier)
        mods |= kAlt;
    const auto effect = mouse_.move(static_cast<int>(e->position().x() * dpr),
                                    static_cast<int>(e->position().y() * dpr), buttons, mods,
                                    camera(), viewport());
    // Only a camera change marks a drag, stops resize reframing and asks for a frame.
    if (effect == MouseRules::Effect::None)
        return;
    dragged_ = true;
    cameraMoved_ = true;
    // Only zooming changes the origin scales; orbit and pan leave them.
    if (effect == MouseRules::Effect::Zoomed)
        ScaleOrigin();
    requestFrame();
}

void MainView3D::mouseReleaseEvent(QMouseEvent* e) {
    const double dpr = devicePixelRatioF();
    const int x = static_cast<int>(e->position().x() * dpr), y = static_cast<int>(e->position().y() * dpr);
    // A click is a left release without a drag, within 2 pixels each way of the press: pressed at
    // 100,100, released at 103,100, nothing is picked.
    if (dragged_ || e->button() != Qt::LeftButton || std::abs(x - pressX_) > 2 ||
        std::abs(y - pressY_) > 2)
        return;
    TGCodeLines* m = host_.model();
    // Picking needs a model that compiled.
    if (!m || !host_.CompiledOK())
        return;
    if (const auto hit = pickObject(*m, camera(), viewport(), placement_.workPart, x, y))
        emit linePicked(hit->line);
}

void MainView3D::wheelEvent(QWheelEvent* e) {
    zoomByWheel(e->angleDelta().y());
    // Counts as the operator moving the camera, so later resizes keep the view.
    cameraMoved_ = true;
    e->accept();
}

} // namespace sparvel::scene
