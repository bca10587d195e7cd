#pragma once
// The controller object on a simulated board served in-process in a board
// folder of its own, reached through the controller library: the bytes a real
// board would see. Tests of every layer above the controller object share it.

#include "controller_test_support.h"

#include "machine/library_board_port.h"
#include "tests/support/simulated_board_rig.h"
#include "tests/support/test_event_log.h"

#include <optional>
#include <string>

namespace sparvel::test {

struct SimulatedControllerRig {
    explicit SimulatedControllerRig(const std::string& folderName) : boardRig_(folderName) {}

    // Serves the board as `serialNumber`: from now on it is plugged in.
    ::testing::AssertionResult plugIn(const std::string& serialNumber) {
        return boardRig_.plugIn(serialNumber);
    }
    // Closes the link and unplugs the board.
    void unplug() {
        com_.CloseUSB();
        boardRig_.unplug();
    }
    // Connected and configured, as the connection handler leaves a new board.
    void connectAndConfigure() {
        ASSERT_TRUE(com_.ConnectBoard());
        if (!com_.CheckConfig()) {
            ASSERT_TRUE(com_.StoreConfig(false));
        }
    }

    test_support::SimulatedBoardRig boardRig_;
    test_support::TemporaryBoardFolder& boardFolder_ = boardRig_.folder;
    board::SimulatedBoard& board_ = *boardRig_.board;
    std::optional<board::BoardFolderServer>& server_ = boardRig_.server;
    TempFolder programFolder_;
    MachineState state_;
    ConfigurationStore config_{programFolder_.str()};
    LibraryBoardPort boardPort_;
    FakeHost host_;
    EventLog log_ = test_support::fixedTimeEventLog(programFolder_.str());
    VirtualClock clock_;
    TControllerCom com_{ControllerComContext{state_, config_, boardPort_, host_, log_, clock_}};
};

} // namespace sparvel::test
