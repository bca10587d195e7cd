#pragma once
// The polling thread's view of the window: the run flags it asks on its own
// thread, and on the window's thread the lights, the read-outs, the override
// sliders that follow the board's knobs, the board's Run and zero inputs, the
// scan points and a board that went silent or came back.

#include "machine/polling_thread.h"
#include "ui_base/session/operator_session.h"

#include <functional>

class QAction;
class QSlider;

namespace sparvel {

class ConnectionActs;
class MachineState;
class OriginActs;
struct ProgramRun;
namespace scanner {
class ScannerWindow;
} // namespace scanner

class PollingAdapter final : public PollingHost {
public:
    struct Widgets {
        QSlider* feedOverride = nullptr;
        QSlider* spindleOverride = nullptr;
        QAction* run = nullptr;
        scanner::ScannerWindow* scanner = nullptr;
    };
    // The acts the board's Run and zero inputs and its silence or return
    // lead to; the run's with what Run asks of it.
    struct Acts {
        ProgramRun& run;
        OriginActs& origin;
        ConnectionActs& connection;
    };
    // What the window shows of a poll.
    struct Shows {
        std::function<void()> drawLights;
        std::function<void()> updatePosition;
        std::function<void()> showOverrides;
        std::function<void()> fileChanged;
    };

    PollingAdapter(OperatorSession& session, MachineState& state, Widgets widgets, Acts acts,
                   Shows shows)
        : session_(session), state_(state), w_(widgets), acts_(acts), shows_(std::move(shows)) {}

    bool Running() override;
    bool Homing() override;
    bool Scanning() override;
    bool SimON() override;
    std::string programFileName() override;
    void showLightsAndButtons() override;
    int32_t OverrideValue() override;
    bool OverrideChanged() override;
    void setOverrideValue(int32_t value, bool moveSlider) override;
    int32_t SoverrideValue() override;
    bool SOverrideChanged() override;
    void setSoverrideValue(int32_t value) override;
    void showPosition() override;
    void programFileChanged() override;
    void HomeExternal(int axis) override;
    bool RunActionEnabled() override;
    void RunPExecute() override;
    void ExternalZero(int axis) override;
    int32_t AddPointsToScan() override;
    void NewAcquiredSample(int32_t added) override;
    void SaveScan() override;
    void boardSilent() override;
    void boardReturned(BoardReturn how) override;

private:
    OperatorSession& session_;
    MachineState& state_;
    Widgets w_;
    Acts acts_;
    Shows shows_;
};

} // namespace sparvel
