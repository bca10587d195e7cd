/*
 * Serves the controller object from the run, polling and window threads. Override values and their
 * changed flags live in the shared session, so any thread reads them directly. Editor markers and
 * the shown origin are posted as tasks to the window's thread. bind must run before
 * clearLineMarkers, setCurrentOrigin or currentSpindleSpeed, which use the pointers and callback
 * it sets.
 */
#include "ui/main_window/controller_adapter.h"

#include "run/front_end.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/window_thread.h"

#include <QCoreApplication>

namespace sparvel {

void markAxisHomed(OperatorSession& session, int axis) {
    if (axis < 0 || axis > 5)
        return;
    // The lambda writes only the one axis's flag, so the other axes keep their homed state.
    session.HomeStatus.update([axis](THomeStatus& h) { h.axes[static_cast<size_t>(axis)] = true; });
}

void ControllerAdapter::bind(InterpreterFrontEnd& frontEnd, GCodeEditor& editor,
                             std::function<void(const TNCPosition&, int32_t)> showOrigin) {
    frontEnd_ = &frontEnd;
    editor_ = &editor;
    showOrigin_ = std::move(showOrigin);
}

int32_t ControllerAdapter::OverrideValue() {
    return session_.OverrideValue;
}

bool ControllerAdapter::takeOverrideChanged() {
    // exchange(false) reads and clears in one step, so a change raised by another thread between
    // the read and the clear is not lost; a second call returns false until the flag is raised
    // again.
    return session_.OverrideChanged.exchange(false);
}

int32_t ControllerAdapter::SoverrideValue() {
    return session_.SoverrideValue;
}

bool ControllerAdapter::takeSOverrideChanged() {
    return session_.SOverrideChanged.exchange(false);
}

void ControllerAdapter::raiseSOverrideChanged() {
    session_.SOverrideChanged = true;
}

void ControllerAdapter::setHomed(int axis) {
    markAxisHomed(session_, axis);
}

void ControllerAdapter::processMessages() {
    // Only the window's own thread may pump its events.
    if (onThreadOf(window_))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ControllerAdapter::clearLineMarkers() {
    postTo(window_, [editor = editor_] { editor->clearMarks(); });
}

void ControllerAdapter::setCurrentOrigin(const TNCPosition& origin, int32_t coSys) {
    // The session holds the new origin at once for every thread; only its display waits for the
    // window's thread.
    session_.CurrentOffset.set(origin);
    session_.CurrentCoSys = coSys;
    // The origin the board has reached, shown as the record brought it.
    postTo(window_, [this, origin, coSys] { showOrigin_(origin, coSys); });
}

double ControllerAdapter::currentSpindleSpeed() {
    return frontEnd_->GetSpindleSpeed();
}

} // namespace sparvel
