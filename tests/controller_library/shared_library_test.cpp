// The shared library as the program loads it, on the system's driver: a board
// in the folder named by SPARVEL_BOARD_DIR is found, opened and closed.

#include "controller_library/MorvaneController.h"
#include "tests/support/temporary_board_folder.h"
#include "tests/usb/fake_board_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using sparvel::usb::BoardDescriptor;
using sparvel::usb::testing::FakeBoardServer;
using sparvel::test_support::TemporaryBoardFolder;

TEST(SharedLibrary, FindsOpensAndClosesABoardOfTheBoardFolder) {
    TemporaryBoardFolder folder("shared-library");
    BoardDescriptor board;
    board.serialNumber = "SVSO0001";
    board.description = "Sparvel CNC controller";
    board.productId = 0xB688;

    EXPECT_EQ(MVGetUSBController(), 0);
    FakeBoardServer server(folder.path(), board);
    EXPECT_EQ(MVGetUSBController(), 1);
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);
    sparvel::ShortString serial;
    EXPECT_EQ(MVUSBCheck(&serial, 4), 1);
    EXPECT_EQ(sparvel::toStdString(serial), "SVSO");
    EXPECT_EQ(MVPurge(), 1);

    EXPECT_EQ(MVCloseUSB(), TC_OK);
    EXPECT_EQ(MVGetUSBPID(), 0u);
}

// Another user who made the board folder, or may write in it, could serve a
// board of theirs there: the library neither finds nor opens it, and says why.
TEST(SharedLibrary, ABoardInAFolderOthersMayWriteIsNeitherFoundNorOpened) {
    TemporaryBoardFolder folder("shared-library");
    BoardDescriptor board;
    board.serialNumber = "SVFOREIGN";
    board.description = "Sparvel CNC controller";
    FakeBoardServer server(folder.path(), board);
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MVGetUSBController(), 0);
    EXPECT_EQ(MVOpenUSB(), TC_USB_CONTROLLER_NOT_PRESENT);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("board folder refused"), std::string::npos) << log;
    EXPECT_NE(log.find(folder.path().string() + " is open to other users (mode 0777)"),
              std::string::npos)
        << log;
    EXPECT_TRUE(server.received().empty()) << "nothing was sent to that board";
}
