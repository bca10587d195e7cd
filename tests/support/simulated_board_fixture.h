#pragma once
// What an end-to-end test needs to reach a simulated board in-process the way
// the program reaches a real one: a board folder of its own, the board served
// in it, and the controller library's link looking there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "board_sim/board_folder_server.h"
#include "controller_library/usb_link.h"
#include "platform/clock.h"
#include "platform/usb/board_folder_backend.h"
#include "tests/support/temp_folder.h"

namespace sparvel::test_support {

// A board folder of the test's own, named by SPARVEL_BOARD_DIR while the
// object lives, so that nothing ever sees the user's boards.
class TemporaryBoardFolder {
public:
    explicit TemporaryBoardFolder(const std::string& name) : folder_(name) {
        ::setenv("SPARVEL_BOARD_DIR", folder_.path().c_str(), 1);
    }
    ~TemporaryBoardFolder() { ::unsetenv("SPARVEL_BOARD_DIR"); }
    TemporaryBoardFolder(const TemporaryBoardFolder&) = delete;
    TemporaryBoardFolder& operator=(const TemporaryBoardFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

private:
    TempFolder folder_;
};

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

} // namespace sparvel::test_support
