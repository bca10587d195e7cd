/*
 * Answers the run thread from the operator session and the interpreter front end. It hands the
 * run's end and a silent board to the window's thread as queued calls.
 */
#include "ui/main_window/run_adapter.h"

#include "run/front_end.h"
#include "ui/kit/dialog_service.h"

#include <QMetaObject>

namespace sparvel {

bool RunAdapter::MDIPageShown() {
    return session_.controlPage == ControlPage::Mdi;
}

AxisValues RunAdapter::ControllerPosition() {
    const TNCPosition p = session_.ControllerPosition.get();
    return {p.x, p.y, p.z, p.a, p.b, p.c};
}

void RunAdapter::ProbeEnd() {
    frontEnd_.ProbeEnd();
}

void RunAdapter::setProbeError() {
    session_.ProbeError = true;
}

void RunAdapter::setToolChangeErrFlag() {
    session_.ToolChangeErrFlag = true;
}

void RunAdapter::showToolMessage(const std::string& text) {
    dialogs_.information(QString(), QString::fromStdString(text));
}

void RunAdapter::boardSilent() {
    // Queued: the act runs later in the window's event loop, and this call returns without waiting
    // for it.
    QMetaObject::invokeMethod(&window_, acts_.boardSilent, Qt::QueuedConnection);
}

void RunAdapter::runEnded() {
    QMetaObject::invokeMethod(&window_, acts_.ended, Qt::QueuedConnection);
}

} // namespace sparvel
