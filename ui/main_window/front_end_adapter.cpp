/*
 * Answers the interpreter front end, which calls from the compile's thread. Values it asks for are
 * read from the session, and values it reports are written there at once. Every widget change is
 * posted as a task to the window's thread. Each task captures widget pointers and copied strings,
 * not the caller's views. bind must have set the widgets and the stop command before any task
 * runs.
 */
#include "ui/main_window/front_end_adapter.h"

#include "platform/clock.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/editor/gcode_editor.h"
#include "ui/main_window/window_thread.h"
#include "ui/panel/message_bar.h"
#include "ui_base/scene/tool_tree.h"

#include <QProgressBar>

namespace sparvel {
namespace {

// Copies the bytes into an owned QString, so a posted task does not depend on the caller's buffer,
// which may be gone when the task runs.
QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void FrontEndAdapter::bind(Widgets widgets, std::function<void()> stop) {
    w_ = widgets;
    stop_ = std::move(stop);
}

void FrontEndAdapter::setProgress(int32_t executedLines) {
    // The bar is moved only when one is bound and the pacer, built with 200, says another move is
    // due; other reports are dropped, not queued.
    if (w_.progress == nullptr || !progress_.due(realClock().tickCountMs()))
        return;
    postTo(window_, [bar = w_.progress, executedLines] { bar->setValue(executedLines); });
}

void FrontEndAdapter::SetErrorLine(int32_t row) {
    session_.ErrorLine = row;
    postTo(window_, [editor = w_.editor, row] { editor->SetErrorLine(row); });
}

void FrontEndAdapter::setCaretColumn(int32_t column) {
    postTo(window_, [editor = w_.editor, column] {
        // Only the column changes: the caret stays on its current line, and the index read here is
        // discarded.
        int line = 0;
        int index = 0;
        editor->getCursorPosition(&line, &index);
        editor->setCursorPosition(line, column);
    });
}

void FrontEndAdapter::showErrorMessage(std::string_view text) {
    postTo(window_, [bar = w_.messages, t = fromView(text)] { bar->showError(t); });
}

void FrontEndAdapter::setToolChangeCount(int32_t count) {
    session_.ToolChangeCount = count;
}

TNCPosition FrontEndAdapter::CurrentOffset() const {
    return session_.CurrentOffset.get();
}

int32_t FrontEndAdapter::StartBlockRow() const {
    return session_.StartBlockRow;
}

void FrontEndAdapter::AddTool(const TGraphicTool& tool) {
    // Tools met on the compile's thread are shown once the compile has ended.
    if (onThreadOf(window_))
        w_.tools->AddTool(tool);
}

void FrontEndAdapter::ClearTree() {
    postTo(window_, [tools = w_.tools] { tools->ClearTree(); });
}

void FrontEndAdapter::showInformation(std::string_view text, std::string_view caption) {
    // The caption and text arrive in the opposite order from showNotice; both are passed to the
    // dialog as caption, then text.
    postTo(window_, [this, t = fromView(text), c = fromView(caption)] { dialogs_.information(c, t); });
}

void FrontEndAdapter::showNotice(std::string_view caption, std::string_view text) {
    postTo(window_, [this, c = fromView(caption), t = fromView(text)] {
        dialogs_.notice(DialogService::Icon::Warning, c, t);
    });
}

void FrontEndAdapter::interpreterFailed(int32_t, int32_t row, std::string_view text) {
    // The row is kept in the session before the task is posted, so the session holds it right
    // away.
    session_.ErrorLine = row;
    // The records queued ahead of the faulty line must not run on: the
    // machine stops, then the operator sees why and where.
    postTo(window_, [this, row, t = fromView(text)] {
        stop_();
        w_.messages->showError(t);
        // RunningMDI is read when the task runs on the window's thread. During an MDI run, the
        // editor's error line is left alone and only the message shows.
        if (!session_.RunningMDI)
            w_.editor->SetErrorLine(row);
    });
}

} // namespace sparvel
