#pragma once
// The controller object's view of the window: the override values it sends,
// the homed flags, the editor's line markers and the origin the board reached.
// Its calls come from the run and polling threads as well as the window's.

#include "machine/controller_host.h"
#include "ui_base/session/operator_session.h"

#include <functional>

class QObject;

namespace sparvel {

class GCodeEditor;
class InterpreterFrontEnd;

// Marks one axis (0..5) homed; other numbers change nothing.
void markAxisHomed(OperatorSession& session, int axis);

class ControllerAdapter final : public ControllerHost {
public:
    ControllerAdapter(OperatorSession& session, QObject& window)
        : session_(session), window_(window) {}
    // Once the front end and the editor exist; `showOrigin` shows the origin
    // a board record brought (window's thread).
    void bind(InterpreterFrontEnd& frontEnd, GCodeEditor& editor,
              std::function<void(const TNCPosition&, int32_t)> showOrigin);

    int32_t OverrideValue() override;
    bool takeOverrideChanged() override;
    int32_t SoverrideValue() override;
    bool takeSOverrideChanged() override;
    void raiseSOverrideChanged() override;
    void setHomed(int axis) override;
    void processMessages() override;
    void clearLineMarkers() override;
    void setCurrentOrigin(const TNCPosition& origin, int32_t coSys) override;
    double currentSpindleSpeed() override;

private:
    OperatorSession& session_;
    QObject& window_;
    InterpreterFrontEnd* frontEnd_ = nullptr;
    GCodeEditor* editor_ = nullptr;
    std::function<void(const TNCPosition&, int32_t)> showOrigin_;
};

} // namespace sparvel
