#pragma once
// The tube wizard's 3D view: the tube, every cut path in its look (red, orange
// under the pointer, yellow selected) and a green start marker a path. The
// pointer picks paths through the Qt-free picking of tube_picking.h; the left
// button orbits, the right pans, the wheel zooms.

#include "ui_base/scene/scene_gl_widget.h"
#include "ui_base/scene/view_control.h"
#include "wizards/tube/cut_catalogue.h"
#include "wizards/tube/tube_cut_list.h"
#include "wizards/tube/tube_picking.h"

#include <optional>

namespace sparvel::tube {

// Pick tolerance: half the 11 x 11 pixel square around the pointer.
inline constexpr double kPickHalfSquarePx = 5.5;

class TubeView3D : public scene::SceneGLWidget {
    Q_OBJECT
public:
    // `cuts` is the form's list; it must outlive the view.
    explicit TubeView3D(TubeCutList& cuts, QWidget* parent = nullptr);

    // The tube drawn and picked against; frames the camera on it.
    void setTube(const TubeSetup& tube);
    const TubeSetup& tube() const { return tube_; }
    // Looks at the whole tube from the front, a little from above.
    void frameTube();
    // The cuts changed (added, edited, removed): redraw.
    void cutsChanged() { requestFrame(); }

    // The ray under a widget point (logical pixels) and its pick tolerance.
    Ray rayAt(QPointF pos) const;
    double pickTolerance() const;
    // The path under a widget point, none over empty space.
    std::optional<size_t> pathAt(QPointF pos) const;
    // Where a scene point shows, in logical pixels; none behind the camera.
    std::optional<QPointF> screenPoint(Vec3 p) const;

signals:
    // A left click changed the selection (hover changes only redraw).
    void selectionChanged();

protected:
    void glInitialized(scene::GLRenderer& renderer) override;
    void beforeFrame(scene::GLRenderer& renderer) override;
    void buildFrame(scene::RenderFrame& frame) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeGL(int w, int h) override;

private:
    QPoint devicePos(QPointF pos) const;

    TubeCutList& cuts_;
    TubeSetup tube_;
    scene::MouseRules mouse_;
    QPoint press_;
    bool meshDirty_ = true;
    bool cameraMoved_ = false;
};

} // namespace sparvel::tube
