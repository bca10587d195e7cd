#include "ui/scene/scene_gl_widget.h"

#include <QOpenGLContext>
#include <QPainter>

namespace sparvel::scene {

SceneGLWidget::SceneGLWidget(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(sceneFormat());
    setMinimumSize(64, 64);
}

SceneGLWidget::~SceneGLWidget() {
    // QOpenGLWidget destroys the context after this part of the object is gone.
    QObject::disconnect(contextGone_);
    releaseGL();
}

QSurfaceFormat SceneGLWidget::sceneFormat() {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    return f;
}

Viewport SceneGLWidget::viewport() const {
    return {std::max(1, static_cast<int>(width() * devicePixelRatioF())),
            std::max(1, static_cast<int>(height() * devicePixelRatioF()))};
}

void SceneGLWidget::releaseGL() {
    if (!renderer_.initialized() || !context())
        return;
    makeCurrent();
    renderer_.release();
    doneCurrent();
}

void SceneGLWidget::releasePath() {
    if (!renderer_.initialized() || !context())
        return;
    makeCurrent();
    renderer_.clearPath();
    doneCurrent();
}

// Called again with a new context when the widget moves to another window
// (docking): everything is uploaded afresh then.
void SceneGLWidget::initializeGL() {
    if (!renderer_.initialize()) {
        emit glUnavailable();
        return;
    }
    // The context goes before the widget when it is re-parented or destroyed.
    QObject::disconnect(contextGone_);
    contextGone_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        renderer_.release();
        doneCurrent();
    });
    glInitialized(renderer_);
}

void SceneGLWidget::paintGL() {
    if (!renderer_.initialized())
        return;
    beforeFrame(renderer_);
    RenderFrame frame;
    frame.viewport = viewport();
    buildFrame(frame);
    renderer_.render(frame);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The overlay works in the frame's device pixels, as the camera does.
    painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
    paintOverlay(painter, frame);
}

} // namespace sparvel::scene
