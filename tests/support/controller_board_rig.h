#pragma once
// The controller object on a simulated board, as the program holds it: a
// machine state, a configuration store and an event log in a program folder of
// the test's own, the library's board port, and the board served in a board
// folder of its own. Each suite adds what is its own on top (a run thread and
// its port, a connection handler, a card, a window).
//
// `Host` plays the main window's part. `ClockType` is the time the controller
// object reads and sleeps through: a VirtualClock where a test steps the board
// by the controller's own waits, the SteadyClock where threads run against a
// board running on the wall clock.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "config/configuration_store.h"
#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "machine/library_board_port.h"
#include "machine/machine_state.h"
#include "tests/support/simulated_board_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_event_log.h"

namespace sparvel::test_support {

template <class Host, class ClockType> struct ControllerBoardRig {
    explicit ControllerBoardRig(const std::string& folderName, board::BoardOptions options = {})
        : boardRig_(folderName, std::move(options)) {}
    ControllerBoardRig(const ControllerBoardRig&) = delete;
    ControllerBoardRig& operator=(const ControllerBoardRig&) = delete;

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

    // First in, last out: the board outlives the controller object that talks
    // to it, and the library's link is closed before the board goes.
    SimulatedBoardRig boardRig_;
    TemporaryBoardFolder& boardFolder_ = boardRig_.folder;
    // The board the rig was made with; one made later is boardRig_.board.
    board::SimulatedBoard& board_ = *boardRig_.board;
    std::optional<board::BoardFolderServer>& server_ = boardRig_.server;
    TempFolder programFolder_;
    MachineState state_;
    ConfigurationStore config_{programFolder_.str()};
    LibraryBoardPort boardPort_;
    Host controllerHost_;
    EventLog log_ = fixedTimeEventLog(programFolder_.str());
    ClockType clock_;
    TControllerCom com_{
        ControllerComContext{state_, config_, boardPort_, controllerHost_, log_, clock_}};
};

} // namespace sparvel::test_support
