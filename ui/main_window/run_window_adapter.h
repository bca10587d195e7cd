#pragma once
// The window's side of the run's acts: the editor, the MDI box, the 3D view,
// the overrides and the run's displays as a program run, an MDI line or a
// homing starts and ends, and the window's thread the run's threads reach.
// It works through what the window offers publicly and the parts of the
// window it is handed, which the window fills as it builds its widgets.

#include "ui/main_window/main_window_parts.h"
#include "ui/operator_acts/run_acts.h"

namespace sparvel {

class MainWindow;
class WorkTime;

class RunWindowAdapter final : public RunWindow {
public:
    // The window's parts a run reaches beyond what the window offers.
    struct Parts {
        MainThreadDispatcher& dispatcher;
        ProgramRun& run;
        WorkTime& workTime;
        RunDisplays& displays;
        OverridePanel& overrides;
    };

    RunWindowAdapter(MainWindow& window, Parts parts) : window_(window), parts_(parts) {}

    MainThreadDispatcher& dispatcher() override;
    void post(std::function<void()> call) override;
    void waitStep() override;
    void updateActions() override;
    void showMessage(const QString& text, bool error) override;
    std::shared_ptr<const interp::ProgramText> holdCompiledProgram() override;
    void releaseProgram() override;
    std::string startLine() override;
    void fileRunStarting() override;
    void fileRunEnded(std::optional<int32_t> lastRow) override;
    void mdiRunStarting(const std::string& line, bool added) override;
    void mdiRunEnded() override;
    void setMdiLine(const std::string& line) override;
    void showCodes() override;
    void homingShown(bool homing) override;
    std::optional<bool> compileAgain() override;

private:
    MainWindow& window_;
    Parts parts_;
};

} // namespace sparvel
