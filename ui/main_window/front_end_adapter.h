#pragma once
// The interpreter front end's view of the window: the compile's progress bar,
// the editor's error line and caret, the work tree's tools, the message bar.
// The preview runs on the compile's thread: widgets are touched on the
// window's thread only; what the front end asks is answered from the session.

#include "platform/update_pacer.h"
#include "run/front_end_host.h"
#include "ui_base/session/operator_session.h"

#include <functional>

class QObject;
class QProgressBar;

namespace sparvel {

class DialogService;
class GCodeEditor;
class MessageBar;
namespace scene {
class ToolTree;
} // namespace scene

class FrontEndAdapter final : public FrontEndHost {
public:
    struct Widgets {
        QProgressBar* progress = nullptr;
        GCodeEditor* editor = nullptr;
        scene::ToolTree* tools = nullptr;
        MessageBar* messages = nullptr;
    };

    FrontEndAdapter(OperatorSession& session, QObject& window, DialogService& dialogs)
        : session_(session), window_(window), dialogs_(dialogs) {}
    // Once the widgets exist; `stop` stops the machine as the Stop command does.
    void bind(Widgets widgets, std::function<void()> stop);

    void setProgress(int32_t executedLines) override;
    void SetErrorLine(int32_t row) override;
    void setCaretColumn(int32_t column) override;
    void showErrorMessage(std::string_view text) override;
    void setToolChangeCount(int32_t count) override;
    TNCPosition CurrentOffset() const override;
    int32_t StartBlockRow() const override;
    void AddTool(const TGraphicTool& tool) override;
    void ClearTree() override;
    void showInformation(std::string_view text, std::string_view caption) override;
    void showNotice(std::string_view caption, std::string_view text) override;
    void interpreterFailed(int32_t code, int32_t row, std::string_view text) override;

private:
    OperatorSession& session_;
    QObject& window_;
    DialogService& dialogs_;
    Widgets w_;
    std::function<void()> stop_;
    // Read on the compile's thread only: a compile reports every 50 lines, the
    // bar is moved a few times a second.
    UpdatePacer progress_{200};
};

} // namespace sparvel
