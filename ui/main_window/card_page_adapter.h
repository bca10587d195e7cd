#pragma once
// The card page's view of the window: the flags that allow the card, the open
// program and its compile, the pages it brings to the front and the view that
// follows the tool of a card run.

#include "ui/sd/sd_page_host.h"
#include "ui_base/session/operator_session.h"

#include <functional>

class QAction;
class QTabWidget;
class QWidget;

namespace sparvel {

namespace scene {
class MainView3D;
} // namespace scene

class CardPageAdapter final : public SdPageHost {
public:
    struct Widgets {
        QTabWidget* editorPages = nullptr;  // the editor and the "SD Disk" page
        QTabWidget* controlPages = nullptr; // Work, Jog, MDI
        QWidget* workPage = nullptr;
        scene::MainView3D* view = nullptr;
        QAction* stop = nullptr; // StopP: its buttons stay live during a card copy
    };

    explicit CardPageAdapter(OperatorSession& session) : session_(session) {}
    // Once the widgets exist; `compile` compiles the editor's program.
    void bind(Widgets widgets, std::function<bool()> compile);

    bool Running() override;
    bool Homing() override;
    bool RunningSD() override;
    bool ScannerStatus() override;
    bool MachineEnabled() override;
    std::string programFileName() override;
    bool programEmpty() override;
    bool compileProgram() override;
    void showSdPage() override;
    void showWorkPage() override;
    void Followtool() override;
    bool takesInputDuringCardCopy(QObject* target) override;

private:
    OperatorSession& session_;
    Widgets w_;
    std::function<bool()> compile_;
};

} // namespace sparvel
