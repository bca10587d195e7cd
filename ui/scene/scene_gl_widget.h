#pragma once
// A 3D view on QOpenGLWidget: owns the context and the renderer, asks its
// subclass for the frame to draw and for the text painted over it. The main
// window's view, the replay, the tube wizard and the scanner build on it.

#include "ui/scene/gl_renderer.h"

#include <QOpenGLWidget>

class QPainter;

namespace sparvel::scene {

class SceneGLWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit SceneGLWidget(QWidget* parent = nullptr);
    ~SceneGLWidget() override;

    // OpenGL 3.3 core with a depth buffer.
    static QSurfaceFormat sceneFormat();
    // A context with OpenGL 3.3 core was made and the renderer is ready.
    bool glReady() const { return renderer_.initialized(); }
    const RenderStats& renderStats() const { return renderer_.stats(); }

    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    // In device pixels, as the frame is drawn.
    Viewport viewport() const;

signals:
    // No OpenGL 3.3 core context could be made: the view stays empty.
    void glUnavailable();

protected:
    // Frees the uploaded toolpath now rather than at the next frame, so that
    // a large path's buffers are not held while the next program loads.
    void releasePath();

    void initializeGL() override;
    void paintGL() override;

    // With the context current, whenever the renderer is ready on a new
    // context: upload meshes and mark the path for upload.
    virtual void glInitialized(GLRenderer& /*renderer*/) {}
    // With the context current, before each frame: upload what changed.
    virtual void beforeFrame(GLRenderer& /*renderer*/) {}
    virtual void buildFrame(RenderFrame& frame) { frame.camera = camera_; }
    virtual void paintOverlay(QPainter& /*painter*/, const RenderFrame& /*frame*/) {}

private:
    void releaseGL();

    GLRenderer renderer_;
    Camera camera_;
    QMetaObject::Connection contextGone_;
};

} // namespace sparvel::scene
