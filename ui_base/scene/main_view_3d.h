#pragma once
// The main window's 3D view: the compiled toolpath on the work part, the tool
// and its tip placed from the machine position, the rotary-axis parts, the
// work origin, the floor grid, the extents box with its lengths (red where the
// program leaves the soft limits), the scan points and mesh, and the overlays.
// The four standard views, orbit, pan and zoom by the mouse, follow-the-tool
// and picking a move. It reads the main window through MainView3DHost and
// tells it what the operator did through signals.

#include "config/config_snapshot.h"
#include "controller_library/MorvaneController.h"
#include "platform/update_pacer.h"
#include "toolpath/command_record.h"
#include "ui_base/scene/scene_gl_widget.h"
#include "ui_base/scene/tool_placement.h"
#include "ui_base/scene/view_control.h"
#include "ui_base/scene/work_extents.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sparvel {
class TGCodeLines;
}

namespace sparvel::scene {

// What the overlays show besides the axis letters and the extents.
struct OverlayState {
    bool CycleStarted = false;
    int32_t CycleNumber = 0;
    int32_t cycleRuns = 0;
    bool ShowScannerInfo = false;
    int32_t scanSamples = 0;
    std::string scanSamplesPerHour;
    double scanPercentDone = 0;
    double feed = 0, feedOverride = 0, spindleSpeed = 0; // as in the status bar
};

// What the view reads of the main window.
class MainView3DHost {
public:
    virtual ~MainView3DHost() = default;
    virtual std::shared_ptr<const ConfigSnapshot> config() const = 0; // ConfigWindow
    virtual TGCodeLines* model() = 0;                                  // LineCont
    virtual bool CompiledOK() const = 0;
    // The simulation, a run or an SD run is going on (follow tool takes the tip).
    virtual bool toolMoving() const { return false; }
    virtual OverlayState overlay() const { return {}; }
};

class MainView3D : public SceneGLWidget {
    Q_OBJECT
public:
    explicit MainView3D(MainView3DHost& host, QWidget* parent = nullptr);
    ~MainView3D() override;

    // --- after a compile, a clear, a configuration change ---
    // The toolpath of the model goes to the vertex buffers (once) and the
    // extents box is measured; FileOutOfLimits of the result.
    bool SetContainer();
    // The model was cleared (ClearWork): the path leaves the buffers.
    void ClearGraphics();
    // Grid, colours, tool and scan options and the rotary parts from the
    // configuration (SetupGrid, ApplyToolOptions, ApplyScanColor, SetAAxis..).
    void applyConfiguration();
    // A tool's lines were hidden or shown, the contour nodes toggled.
    void refreshToolVisibility() { requestFrame(); }
    // Node colours changed (the replay greys and colours moves): re-upload.
    void refreshPathColours() {
        markPathChanged();
        requestFrame();
    }
    // What the overlays show changed (a working cycle began or ended).
    void refreshOverlays() { requestFrame(); }
    // A frame is asked for, or one waits for the tool's positions to stop
    // coming: what the view shows may still change without a new call.
    bool frameOutstanding() const { return framePending() || toolFrameTimer_.isActive(); }

    // --- positions ---
    // `machine` in mm and degrees; `toolOffsetMm` is ToolOffsetValue.
    void UpdateToolPosition(const TNCPosition& machine, double toolOffsetMm);
    void UpdateToolPositionSteps(const TIPosition& steps, double toolOffsetMm);
    // The work origin marker at the current offsets.
    void setWorkOrigin(const TNCPosition& offset);

    // --- views and camera ---
    void SetView(StandardView v);
    StandardView currentView() const { return view_; }
    void zoomByWheel(int wheelDelta);
    void ScaleOrigin();
    double OrgScale() const { return orgScale_; }
    double workOriginScale() const { return workOriginScale_; }
    // The "Follow tool" menu item.
    void setFollowToolChecked(bool checked);
    bool followToolChecked() const { return followChecked_; }
    void Followtool();
    void StopFollowTool();

    // --- View menu ---
    void setShowWorkExtents(bool show); // "Show work extents"
    bool showWorkExtents() const { return showExtents_; }
    void setShowContourNodes(bool show); // "Show contouring nodes"

    // --- scan ---
    int32_t AddPointsToScan(std::span<const TScanDataPoint> buffer);
    void setScanMesh(std::optional<TMeshObject> mesh);
    void setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box);
    void ClearScanObjects();
    int32_t scanPointCount() const { return static_cast<int32_t>(scanPoints_.size()); }

    // --- state for the main window and tests ---
    const std::optional<Container>& container() const { return container_; }
    const ToolPlacement& placement() const { return placement_; }
    bool tipVisible() const;
    // The last frame drawn showed a working cycle's count.
    bool cycleTextShown() const { return cycleTextShown_; }

signals:
    // A click on a move of the toolpath: its source line.
    void linePicked(int line);

protected:
    void glInitialized(GLRenderer& renderer) override;
    void beforeFrame(GLRenderer& renderer) override;
    void buildFrame(RenderFrame& frame) override;
    void paintOverlay(QPainter& painter, const RenderFrame& frame) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeGL(int w, int h) override;

private:
    WorkFrame workFrame() const;
    Vec3 toolTipPoint() const { return placement_.toolTip; }
    void uploadMeshes(GLRenderer& renderer);
    // The last frame shows the tool where it stands, to the pixel.
    bool toolShownAsDrawn() const;

    MainView3DHost& host_;
    std::shared_ptr<const ConfigSnapshot> config_;
    MouseRules mouse_;
    StandardView view_ = StandardView::Isometric;
    std::optional<Container> container_;
    ToolPlacement placement_;
    Vec3 workOrigin_;
    double orgScale_ = 1, workOriginScale_ = 1;
    bool followChecked_ = false;
    bool following_ = false;
    bool showExtents_ = false;
    // The path is to be uploaded again from the start (`pathRestart_`), and
    // its upload, done a share a frame, is not complete (`pathDirty_`).
    void markPathChanged() {
        pathDirty_ = true;
        pathRestart_ = true;
    }
    bool pathDirty_ = false;
    bool pathRestart_ = false;
    bool meshesDirty_ = true;
    std::vector<TVector3f> grid_;
    std::vector<TVector3f> scanPoints_;
    std::optional<TMeshObject> scanMesh_;
    bool scanMeshDirty_ = false;
    std::optional<std::pair<TVector3f, TVector3f>> scanVolume_;
    int pressX_ = 0, pressY_ = 0;
    bool dragged_ = false;
    bool cameraMoved_ = false; // by the operator since the last SetView
    // What the last frame showed, to tell whether a new tool position shows.
    ToolPlacement drawnPlacement_;
    Camera drawnCamera_;
    Viewport drawnViewport_;
    bool drawnAny_ = false;
    bool cycleTextShown_ = false;
    // A new tool position is drawn at a bounded frame rate; the last one is
    // never left undrawn.
    static constexpr uint32_t kToolFrameIntervalMs = 100;
    static constexpr int kTrailingFrameMs = 250;
    UpdatePacer toolFrames_{kToolFrameIntervalMs};
    QTimer toolFrameTimer_;
};

} // namespace sparvel::scene
