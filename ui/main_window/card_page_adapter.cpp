/*
 * Lets the card page read the operator session's run and machine flags and act on the window's
 * pages, 3D view and compile. The session is held from construction, while the widgets and the
 * compile call arrive in bind(), so the page, view, compile and stop-button methods need bind()
 * first.
 */
#include "ui/main_window/card_page_adapter.h"

#include "ui_base/scene/main_view_3d.h"

#include <QTabWidget>
#include <QToolButton>

namespace sparvel {

void CardPageAdapter::bind(Widgets widgets, std::function<bool()> compile) {
    w_ = widgets;
    compile_ = std::move(compile);
}

bool CardPageAdapter::Running() {
    return session_.Running;
}

bool CardPageAdapter::Homing() {
    return session_.Homing;
}

bool CardPageAdapter::RunningSD() {
    return session_.RunningSD;
}

bool CardPageAdapter::ScannerStatus() {
    // Any scanner status other than scsIdle counts as true.
    return session_.ScannerStatus != TScannerStatus::scsIdle;
}

bool CardPageAdapter::MachineEnabled() {
    return session_.MachineEnabled;
}

std::string CardPageAdapter::programFileName() {
    return session_.OpenProgramFile.get();
}

bool CardPageAdapter::programEmpty() {
    return session_.programEmpty;
}

bool CardPageAdapter::compileProgram() {
    return compile_();
}

void CardPageAdapter::showSdPage() {
    w_.editorPages->setCurrentIndex(1);
}

void CardPageAdapter::showWorkPage() {
    w_.controlPages->setCurrentWidget(w_.workPage);
}

void CardPageAdapter::Followtool() {
    w_.view->Followtool();
}

bool CardPageAdapter::takesInputDuringCardCopy(QObject* target) {
    const auto* button = qobject_cast<const QToolButton*>(target);
    // Only a tool button whose default action is the stop action passes. With no stop action
    // bound, or for any object that is not a tool button, the answer is false.
    return w_.stop != nullptr && button != nullptr && button->defaultAction() == w_.stop;
}

} // namespace sparvel
