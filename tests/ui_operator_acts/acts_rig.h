#pragma once
// The program's objects without a window (with the hosts of the run's board
// rig), and a simulated board served in a board folder of the test's own and
// connected as the program connects it: what the operator's acts run on.

#include "board_sim/simulated_board.h"
#include "machine/connection_handler.h"
#include "platform/qt/catalogue_translator.h"
#include "tests/run/board_session_rig.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/operator_acts/operator_runtime.h"
#include "ui_base/session/operator_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::test {

class QuietFrontEnd final : public FrontEndHost {};

// The program's objects without a window, on a machine state and a program
// folder of the test's own, with an operator session and scripted dialogs.
class RuntimeRig : public ::testing::Test {
protected:
    bool logged(const std::string& text) {
        for (const std::string& line : runtime_->log().pendingLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    test_support::TempFolder folder_{"acts-home"};
    MachineState state_;
    QuietControllerHost controller_;
    QuietFrontEnd frontEnd_;
    std::unique_ptr<OperatorRuntime> runtime_ = std::make_unique<OperatorRuntime>(
        folder_.str(), RuntimeHosts{controller_, frontEnd_}, state_);
    OperatorSession session_;
    ScriptedDialogService dialogs_;
};

// The same on a connected simulated board: what the jog and origin acts run on.
class ActsRig : public RuntimeRig {
protected:
    void SetUp() override {
        test_support::installBoardFolderLink();
        if (surface_)
            board_.withMachine([&](board::BoardMachine& m) { m.setSurface(surface_); });
        ASSERT_TRUE(test_support::serveBoard(server_, board_, boards_.path(), "ACT0001"));
        board_.startRunning(realClock(), boardSpeed_);
        runtime_->loadSettings();
        runtime_->frontEnd().rs274InitInterpreter();
        ConnectionContext connection{state_, runtime_->controller(), checks_, runtime_->log()};
        ASSERT_TRUE(USBConnect(connection));
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
        session_.MachineEnabled = true;
    }
    void TearDown() override {
        runtime_->controller().CloseUSB();
        board_.stopRunning();
        server_.reset();
    }

    std::array<int32_t, 6> boardSteps() {
        return board_.withMachine([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    bool boardIdle() {
        return board_.withMachine(
            [](board::BoardMachine& m) { return m.status().state == TControllerStatus::csIdle; });
    }
    double resolution(int axis) {
        return runtime_->config().snapshot()->Axis[static_cast<size_t>(axis)].resolution;
    }
    // The board's position counters set to `mm` and read back into the
    // status record, as the polls would leave it.
    void boardStandsAt(const std::array<double, 6>& mm) {
        std::array<int32_t, 6> steps{};
        for (int a = 0; a < 6; ++a)
            steps[static_cast<size_t>(a)] = static_cast<int32_t>(mm[static_cast<size_t>(a)] * resolution(a));
        BoardCall call(state_);
        ASSERT_EQ(MVSetPosition(steps[0], steps[1], steps[2], steps[3], steps[4], steps[5], call.info()), 1);
        ASSERT_EQ(MVGetPosition(call.info()), 1);
    }

    // A fixture may set these before SetUp: the work surface a probe finds
    // (unset, the board's own), and how many times faster than real time the
    // board runs.
    board::SurfaceFunction surface_;
    double boardSpeed_ = 20.0;

    test_support::TemporaryBoardFolder boards_{"acts"};
    board::SimulatedBoard board_{board::BoardOptions{}};
    std::optional<board::BoardFolderServer> server_;
    ConnHost checks_{runtime_->controller()};
};

} // namespace sparvel::test
