#pragma once
// The run thread's view of the window for one run or MDI line. Its calls come
// on the run thread; what touches the window goes to the window's thread.

#include "machine/run_thread.h"
#include "ui/session/operator_session.h"

#include <functional>

class QObject;

namespace sparvel {

class DialogService;
class InterpreterFrontEnd;

class RunAdapter final : public RunThreadHost {
public:
    // The window's acts, called on its thread.
    struct Acts {
        // The run of this adapter ended.
        std::function<void()> ended;
        std::function<void()> boardSilent;
    };

    RunAdapter(OperatorSession& session, InterpreterFrontEnd& frontEnd, DialogService& dialogs,
               QObject& window, Acts acts)
        : session_(session), frontEnd_(frontEnd), dialogs_(dialogs), window_(window),
          acts_(std::move(acts)) {}

    bool MDIPageShown() override;
    AxisValues ControllerPosition() override;
    void ProbeEnd() override;
    void setProbeError() override;
    void setToolChangeErrFlag() override;
    // On the window's thread: the run thread hands it over and waits.
    void showToolMessage(const std::string& text) override;
    void runEnded() override;
    void boardSilent() override;

private:
    OperatorSession& session_;
    InterpreterFrontEnd& frontEnd_;
    DialogService& dialogs_;
    QObject& window_;
    Acts acts_;
};

} // namespace sparvel
