#pragma once
// A simulated board the way the program reaches a real one: in a board folder
// of the test's own, served in the test's process or run as the
// sparvel-board-sim process, every request it reads kept in its trace, and the
// controller library's link looking in that folder. The suites' fixtures add
// what is theirs (a controller object, a card, a window) on top.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_sim/board_folder_server.h"
#include "board_sim/simulated_board.h"
#include "controller_library/MorvaneController.h"
#include "controller_library/usb_link.h"
#include "platform/clock.h"
#include "platform/usb/board_folder_backend.h"
#include "tests/support/board_process.h"
#include "tests/support/board_trace.h"
#include "tests/support/eventually.h"
#include "tests/support/temporary_board_folder.h"

namespace sparvel::test_support {

// The library's link on the board folder alone, on the wall clock: a simulated
// board answers in microseconds.
inline void installBoardFolderLink() {
    auto driver = std::make_unique<usb::Driver>();
    driver->addBackend(std::make_unique<usb::BoardFolderBackend>());
    morvane::installLink(std::move(driver), realClock());
}

// Serves `board` in `folder` as the board `serialNumber`: from now on it is
// plugged in. Resetting `server` unplugs it.
inline ::testing::AssertionResult serveBoard(std::optional<board::BoardFolderServer>& server,
                                             board::SimulatedBoard& board,
                                             const std::filesystem::path& folder,
                                             const std::string& serialNumber) {
    board::ServerOptions options;
    options.folder = folder;
    options.serialNumber = serialNumber;
    server.emplace(board, options);
    std::string error;
    if (!server->start(error))
        return ::testing::AssertionFailure() << "the board did not start: " << error;
    return ::testing::AssertionSuccess();
}

// Reads the board's status through the library until it shows `state`; false
// when `limitMs` passed first. `info` holds the last reading.
inline bool statusReaches(MVCInfo& info, TControllerStatus state, int limitMs = 20000) {
    return eventually([&] { return MVGetPosition(&info) && info.MStatus == state; }, limitMs);
}

// The sparvel-board-sim the test target was built with, where it names one.
inline std::string boardSimExecutable() {
#ifdef BOARD_SIM_EXE
    return BOARD_SIM_EXE;
#else
    return {};
#endif
}

// Which link the controller library takes: the board folder alone, or the
// one it ships with (the board folder beside the USB bus).
enum class LibraryLink { boardFolderOnly, asShipped };

class SimulatedBoardRig {
public:
    explicit SimulatedBoardRig(const std::string& folderName, board::BoardOptions options = {},
                               LibraryLink link = LibraryLink::boardFolderOnly)
        : folder(folderName) {
        makeBoard(std::move(options));
        if (link == LibraryLink::boardFolderOnly)
            installBoardFolderLink();
    }
    ~SimulatedBoardRig() {
        closeLibrary();
        server.reset();
        if (board) {
            board->stopRunning();
            board->setTrace({});
        }
        board.reset();
        process.reset();
    }
    SimulatedBoardRig(const SimulatedBoardRig&) = delete;
    SimulatedBoardRig& operator=(const SimulatedBoardRig&) = delete;

    // A new board in the test's process, in place of the one there was (which
    // is unplugged first); its requests go to `trace`.
    board::SimulatedBoard& makeBoard(board::BoardOptions options = {}, board::CardOptions card = {},
                                     board::FirmwareOptions firmware = {}) {
        server.reset();
        board.reset();
        board = std::make_unique<board::SimulatedBoard>(std::move(options), std::move(card), firmware);
        board->setTrace(trace.sink());
        return *board;
    }
    // Serves the board as `serialNumber`: from now on it is plugged in.
    ::testing::AssertionResult plugIn(const std::string& serialNumber) {
        return serveBoard(server, *board, folder.path(), serialNumber);
    }
    // Plugged in, its time running `speed` times faster than the wall clock.
    ::testing::AssertionResult plugInRunning(const std::string& serialNumber, double speed) {
        auto served = plugIn(serialNumber);
        if (served)
            board->startRunning(realClock(), speed);
        return served;
    }
    // The board's entries leave the folder: it is unplugged.
    void unplug() { server.reset(); }

    // Runs the board as sparvel-board-sim in real time, its trace in the
    // folder's "trace.txt" and read back into `trace`; `extra` adds to its
    // command line. Done once it says it serves.
    ::testing::AssertionResult startProcess(const std::string& serialNumber,
                                            std::vector<std::string> extra = {},
                                            const std::string& executable = boardSimExecutable()) {
        const std::filesystem::path tracePath = folder.path() / "trace.txt";
        std::vector<std::string> args = {"--dir",   folder.path().string(), "--serial",
                                         serialNumber, "--trace", tracePath.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        trace.readFrom(tracePath);
        process = std::make_unique<BoardProcess>(executable, std::move(args));
        const std::string said = process->readLine();
        if (said.find(serialNumber) == std::string::npos)
            return ::testing::AssertionFailure() << "the board's process did not start: " << said;
        return ::testing::AssertionSuccess();
    }

    // The library opened on the board, as the program opens it.
    ::testing::AssertionResult openLibrary() {
        const int32_t result = MVOpenUSB();
        if (result != TC_OK)
            return ::testing::AssertionFailure() << "the library did not open the board: " << result;
        libraryOpen_ = true;
        return ::testing::AssertionSuccess();
    }
    void closeLibrary() {
        if (libraryOpen_)
            MVCloseUSB();
        libraryOpen_ = false;
    }

    // Where the board in the test's process stands, in steps.
    std::array<int32_t, 6> steps() {
        return board->withMachine([](board::BoardMachine& m) {
            const auto p = m.status().position;
            return std::array<int32_t, 6>{p[0], p[1], p[2], p[3], p[4], p[5]};
        });
    }
    // Nothing left to do: its buffer empty and idle, or stopped by the operator.
    bool atRest() {
        return board->withMachine([](board::BoardMachine& m) {
            const auto s = m.status().state;
            return m.status().commandsInBuffer == 0 &&
                   (s == TControllerStatus::csIdle || s == TControllerStatus::csStop ||
                    s == TControllerStatus::csStopPause);
        });
    }
    bool idle() {
        return board->withMachine(
            [](board::BoardMachine& m) { return m.status().state == TControllerStatus::csIdle; });
    }
    // At rest with its axes standing: a stop says so at once and leaves them
    // to ramp down. True once two looks with some of the board's time between
    // them find the board at rest in the same place.
    bool standsStill() {
        const auto [at, now] = board->withMachine([](board::BoardMachine& m) {
            return std::pair{m.exactPosition(), m.nowMs()};
        });
        const bool still = atRest() && lastLook_ && lastLook_->at == at && now > lastLook_->timeMs;
        if (!lastLook_ || lastLook_->at != at)
            lastLook_ = Look{at, now};
        return still;
    }
    // The board's own time, in ms of machine time. A check that the board
    // stays put waits on this rather than on the wall clock: a board whose
    // thread a loaded machine holds back has not had the time to move.
    double machineTimeMs() {
        return board->withMachine([](board::BoardMachine& m) { return m.nowMs(); });
    }

    TemporaryBoardFolder folder;
    TraceRecorder trace;
    std::unique_ptr<board::SimulatedBoard> board;
    std::optional<board::BoardFolderServer> server;
    std::unique_ptr<BoardProcess> process;

private:
    struct Look {
        board::AxisVector at;
        double timeMs;
    };
    std::optional<Look> lastLook_;
    bool libraryOpen_ = false;
};

} // namespace sparvel::test_support
