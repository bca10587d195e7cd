#pragma once
// The native window a 3D view draws into. It sits inside its host widget
// through a window container, so the window system composes it on its own:
// a label repainted elsewhere in the top-level no longer recomposes the whole
// window through OpenGL, and a new frame of the scene redraws only itself.
// It draws when asked and when uncovered, and hands what the operator does
// with the pointer, and files dropped on it, to its host widget's side,
// which keeps its widget behaviour.

#include <QWindow>

#include <functional>

class QWidget;

namespace sparvel::scene {

class SceneSurface : public QWindow {
public:
    // `draw` renders a frame with the surface current; `host` covers the same
    // rectangle, so event positions need no mapping.
    SceneSurface(QWidget& host, std::function<void()> draw);

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;

private:
    QWidget* dropTarget() const;

    QWidget& host_;
    std::function<void()> draw_;
    bool forwardingDrag_ = false;
};

} // namespace sparvel::scene
