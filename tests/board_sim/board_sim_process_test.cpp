// sparvel-board-sim run as a process, as tools and scripts outside the project
// start it.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "controller_library/MorvaneController.h"
#include "tests/support/eventually.h"
#include "tests/support/simulated_board_rig.h"

namespace {

namespace fs = std::filesystem;
using sparvel::test_support::BoardProcess;
using sparvel::test_support::eventually;
using sparvel::test_support::LibraryLink;
using sparvel::test_support::SimulatedBoardRig;

// A reader of its output that goes away (a pipe into a program that has seen
// enough) must neither end the board nor leave it behind in the folder as a
// plugged-in board nobody answers on.
TEST(BoardSimProcess, OutputReaderGoingAwayNeitherKillsTheBoardNorLeavesItsEntries) {
    SimulatedBoardRig rig("board-process", {}, LibraryLink::asShipped);
    ASSERT_TRUE(rig.startProcess("PIPE01")); // it said so on its output
    BoardProcess& board = *rig.process;
    board.closeStdout();
    ASSERT_TRUE(board.writeLine("status"));
    // A line after it whose effect the library sees: the board read on past
    // the answer it could not write.
    ASSERT_TRUE(board.writeLine("inputs 5"));
    ASSERT_TRUE(rig.openLibrary());
    MVCInfo info{};
    EXPECT_TRUE(eventually([&] { return MVReadInputs(&info) && info.inbits == 5; }, 10000));
    rig.closeLibrary();
    EXPECT_TRUE(board.running());
    int status = board.stop();
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_FALSE(fs::exists(rig.folder.path() / "PIPE01.sock"));
    EXPECT_FALSE(fs::exists(rig.folder.path() / "PIPE01.dev"));
}

// The run command starts the tool on the board folder and the program reaches it
// through its own library: the library's default link must find the board
// there, open it and drive it like one on the USB bus.
TEST(BoardSimProcess, TheLibraryFindsOpensAndDrivesTheToolsBoard) {
    using enum TControllerStatus;
    SimulatedBoardRig rig("board-process-library", {}, LibraryLink::asShipped);
    {
        ASSERT_TRUE(rig.startProcess("RUN0001", {"--speed", "20"})); // serving now
        BoardProcess& board = *rig.process;

        ASSERT_EQ(MVGetUSBController(), 1);
        ASSERT_EQ(MVOpenUSB(), TC_OK);
        sparvel::ShortString serial;
        EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
        EXPECT_EQ(sparvel::toStdString(serial), "RUN0001");

        MVCInfo info{};
        char version[4] = {};
        ASSERT_TRUE(MVGetVersion(&version[0], &version[1], &version[2], &version[3], &info));
        EXPECT_EQ(std::string(version, 4), "0049");

        // A board that never had a configuration moves at once.
        ASSERT_TRUE(MVMoveXYZABC(400, -200, 0, 0, 0, 0, 2000, 0, 0, &info));
        EXPECT_EQ(info.ErrNo, 0);
        const bool arrived = eventually([&] {
            return MVGetPosition(&info) && info.MStatus == csIdle && info.CMDInBuffer == 0 &&
                   info.Position.x == 400;
        }, 5000);
        EXPECT_TRUE(arrived) << "state " << int(info.MStatus) << " at " << info.Position.x;
        EXPECT_EQ(info.Position.y, -200);
        EXPECT_EQ(MVCloseUSB(), TC_OK);

        int status = board.stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Stopped, the board is unplugged: the library finds nothing.
    EXPECT_EQ(MVGetUSBController(), 0);
}

// What a support engineer asks a user for: the board started with --trace
// writes each request as it reads it, with the time, so the file holds every
// request even while the board still runs.
TEST(BoardSimProcess, TheTraceFileHoldsEveryRequestDecodedAsItComes) {
    SimulatedBoardRig rig("board-process-trace", {}, LibraryLink::asShipped);
    ASSERT_TRUE(rig.startProcess("TRACE01"));
    const fs::path tracePath = rig.folder.path() / "trace.txt";
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    MVCInfo info{};
    char version[4] = {};
    EXPECT_TRUE(MVGetVersion(&version[0], &version[1], &version[2], &version[3], &info));
    EXPECT_TRUE(MVSetOutputsI(0x04, 0x04, &info));
    EXPECT_TRUE(MVHomeAxis(0x01, 0x00, 2000, 2, 50, &info));
    EXPECT_EQ(MVCloseUSB(), TC_OK);

    std::vector<std::string> lines;
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \d+\.\d{3} (.*))");
    const char* requests[] = {
        "CM_GET_VERSION",
        "CM_SET_OUTPUT_I bits=0x04 mask=0x04",
        "CM_HOME axisBits=0x01 directionBits=0x00 speed=2000 divider=2 homeDelay=50",
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, stamped)) << lines[i];
        EXPECT_EQ(m[1], requests[i]);
    }
    EXPECT_EQ(rig.process->stop(), 0);

    // A trace that cannot be written is said at once, not found missing later.
    BoardProcess refused(BOARD_SIM_EXE, {"--dir", rig.folder.path().string(), "--serial", "TRACE02",
                                         "--trace", (rig.folder.path() / "no" / "t").string()});
    EXPECT_TRUE(eventually([&] { return !refused.running(); }, 2000));
    int status = refused.stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

} // namespace
