#pragma once
// A 3D view: owns the OpenGL context and the renderer, asks its subclass for
// the frame to draw and for the text painted over it. The frames go to a
// native child window (SceneSurface) that fills the widget; the widget keeps
// the pointer events, the size and the place in the layout. The main
// window's view, the replay, the tube wizard and the scanner build on it.

#include "ui_base/scene/gl_renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWidget>

class QPainter;

namespace sparvel::scene {

class SceneSurface;

class SceneGLWidget : public QWidget {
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

    // A new frame at the window system's next update; requests in between
    // make one frame.
    void requestFrame();
    // A frame was asked for that the window system has not had drawn yet.
    bool framePending() const { return framePending_; }
    // A frame drawn now, off the screen; the context and the renderer are
    // made first if there are none yet, shown or not. Null without OpenGL.
    QImage grabFramebuffer();

signals:
    // No OpenGL 3.3 core context could be made: the view stays empty.
    void glUnavailable();

protected:
    // Frees the uploaded toolpath now rather than at the next frame, so that
    // a large path's buffers are not held while the next program loads.
    void releasePath();

    // With the context current, once the renderer is ready: upload meshes and
    // mark the path for upload.
    virtual void glInitialized(GLRenderer& /*renderer*/) {}
    // With the context current, before each frame: upload what changed.
    virtual void beforeFrame(GLRenderer& /*renderer*/) {}
    virtual void buildFrame(RenderFrame& frame) { frame.camera = camera_; }
    virtual void paintOverlay(QPainter& /*painter*/, const RenderFrame& /*frame*/) {}
    // The view has a new size, in device pixels.
    virtual void resizeGL(int /*w*/, int /*h*/) {}

    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The context current on `surface`; made with the renderer on first use.
    bool makeCurrent(QSurface& surface);
    // Into the framebuffer bound now: the scene, then the overlay.
    void drawFrame();
    void drawOnSurface();

    GLRenderer renderer_;
    Camera camera_;
    QOpenGLContext context_;
    // Where the context is made current while the surface is not on screen.
    QOffscreenSurface offscreen_;
    bool contextTried_ = false;
    bool framePending_ = false;
    SceneSurface* surface_ = nullptr; // owned by its container, a child widget
};

} // namespace sparvel::scene
