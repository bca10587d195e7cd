#include "ui_base/scene/scene_surface.h"

#include <QCoreApplication>
#include <QWidget>

namespace sparvel::scene {

SceneSurface::SceneSurface(QWidget& host, std::function<void()> draw)
    : host_(host), draw_(std::move(draw)) {
    setSurfaceType(QWindow::OpenGLSurface);
    // A click on the scene leaves the keyboard where it was, as it did when
    // the view was a plain widget: jog keys and shortcuts keep reaching the
    // widget that had the focus.
    setFlag(Qt::WindowDoesNotAcceptFocus);
}

bool SceneSurface::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::UpdateRequest:
        draw_();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Sent on as a widget event, it propagates to the parents the host
        // ignores it for, as it did before the scene had a window of its own.
        QCoreApplication::sendEvent(&host_, e);
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        // A file dropped on the scene goes to the widget that takes drops
        // around it (the main window opens it). Those take the whole drop and
        // read no position, so the event goes on unmapped. A drag that comes
        // back here while it is being handed on goes no further.
        if (QWidget* target = dropTarget(); target && !forwardingDrag_) {
            forwardingDrag_ = true;
            QCoreApplication::sendEvent(target, e);
            forwardingDrag_ = false;
            return true;
        }
        e->ignore();
        return true;
    default:
        return QWindow::event(e);
    }
}

QWidget* SceneSurface::dropTarget() const {
    for (QWidget* w = &host_; w; w = w->parentWidget()) {
        if (w->acceptDrops())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void SceneSurface::exposeEvent(QExposeEvent*) {
    if (isExposed())
        draw_();
}

} // namespace sparvel::scene
