#include "ui_base/scene/scene_gl_widget.h"

#include "ui_base/scene/scene_surface.h"

#include <QBackingStore>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace sparvel::scene {

SceneGLWidget::SceneGLWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
    auto surface = std::make_unique<SceneSurface>(*this, [this] { drawOnSurface(); });
    surface->setFormat(sceneFormat());
    surface_ = surface.get();
    QWidget* container = QWidget::createWindowContainer(surface.release(), this);
    container->setFocusPolicy(Qt::NoFocus);
    // The container would take a drag for the surface, which hands it to the
    // widget that takes drops around it, from where, still over the view, it
    // came back to the container: without end. The drag goes past it instead.
    container->setAcceptDrops(false);
    auto* layout = new QVBoxLayout(this);
    // The surface covers the widget exactly: its event positions are the widget's.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container);
}

SceneGLWidget::~SceneGLWidget() {
    if (renderer_.initialized() && context_.makeCurrent(&offscreen_)) {
        renderer_.release();
        context_.doneCurrent();
    }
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

void SceneGLWidget::releasePath() {
    if (renderer_.initialized() && context_.makeCurrent(&offscreen_)) {
        renderer_.clearPath();
        context_.doneCurrent();
    }
}

void SceneGLWidget::requestFrame() {
    framePending_ = true;
    surface_->requestUpdate();
}

bool SceneGLWidget::makeCurrent(QSurface& surface) {
    if (!contextTried_) {
        contextTried_ = true;
        context_.setFormat(sceneFormat());
        offscreen_.setFormat(sceneFormat());
        offscreen_.create();
        if (!context_.create() || !context_.makeCurrent(&offscreen_) || !renderer_.initialize()) {
            emit glUnavailable();
            return false;
        }
        glInitialized(renderer_);
    }
    return renderer_.initialized() && context_.makeCurrent(&surface);
}

void SceneGLWidget::drawFrame() {
    beforeFrame(renderer_);
    RenderFrame frame;
    frame.viewport = viewport();
    buildFrame(frame);
    renderer_.render(frame);
    // The overlay works in the frame's device pixels, as the camera does.
    QOpenGLPaintDevice device(QSize(frame.viewport.width, frame.viewport.height));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintOverlay(painter, frame);
}

void SceneGLWidget::drawOnSurface() {
    framePending_ = false;
    if (!surface_->isExposed() || !makeCurrent(*surface_))
        return;
    drawFrame();
    context_.swapBuffers(surface_);
}

QImage SceneGLWidget::grabFramebuffer() {
    if (!makeCurrent(offscreen_))
        return {};
    const Viewport v = viewport();
    QOpenGLFramebufferObject target(v.width, v.height, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!target.bind())
        return {};
    drawFrame();
    QImage image = target.toImage();
    target.release();
    image.setDevicePixelRatio(devicePixelRatioF());
    // What the frame just drawn took as shown goes to the screen too.
    requestFrame();
    return image;
}

void SceneGLWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const Viewport v = viewport();
    resizeGL(v.width, v.height);
    requestFrame();
}

void SceneGLWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // On the screen the surface covers the widget. A picture of the window
    // (QWidget::grab) is painted from widgets alone: the scene goes in there.
    QBackingStore* store = backingStore();
    if (store && painter.paintEngine()->paintDevice() == store->paintDevice())
        return;
    const QImage scene = grabFramebuffer();
    if (!scene.isNull())
        painter.drawImage(rect(), scene);
}

} // namespace sparvel::scene
