#pragma once
// The window as the connection acts reach it, for the acts that only drop a
// silent board through them: whether the machine still counted as in use
// (homing) each time the board was shown dropped.

#include "ui/operator_acts/connection_acts.h"
#include "ui_base/session/operator_session.h"

#include <vector>

namespace sparvel::test {

class QuietConnectionWindow final : public ConnectionWindow {
public:
    explicit QuietConnectionWindow(const OperatorSession& session) : session_(session) {}

    bool closing() const override { return false; }
    void post(std::function<void()>) override {}
    bool updateFirmware(const std::string&, const std::string&) override { return false; }
    void showBoard() override { shownWhileHoming.push_back(session_.Homing); }
    void updateActions() override {}
    void showBoardError(const QString&) override {}
    void showError(const QString&) override {}
    void close() override {}

    std::vector<bool> shownWhileHoming;

private:
    const OperatorSession& session_;
};

} // namespace sparvel::test
