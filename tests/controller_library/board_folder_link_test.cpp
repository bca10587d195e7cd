// The library's link against boards served on a board folder, through the
// same sockets and files the simulator uses.

#include "controller_library/MorvaneController.h"
#include "controller_library/link_frame.h"
#include "controller_library/usb_link.h"
#include "platform/usb/board_folder_backend.h"
#include "tests/usb/fake_board_server.h"

#include <gtest/gtest.h>

#include <memory>

using morvane::link;
using sparvel::usb::BoardDescriptor;
using sparvel::usb::testing::FakeBoardServer;
using sparvel::usb::testing::TempBoardFolder;
using Bytes = std::vector<uint8_t>;

namespace {

// Answers every complete request with COMMAND_ACCEPTED carrying the request's
// code as its buffer count.
FakeBoardServer::Responder acceptingBoard() {
    // The receiver is shared, so every copy of the responder keeps one parser state across calls.
    // A request split over several deliveries still completes.
    auto rx = std::make_shared<morvane::FrameReceiver>(0xFF, 65536);
    return [rx](const Bytes& in) {
        Bytes out;
        for (uint8_t b : in) {
            // Each byte is fed in order, and one COMMAND_ACCEPTED frame is appended for each frame
            // the receiver completes.
            if (rx->feed(b)) {
                rx->clearFrameComplete();
                // The payload starts with the request's type, followed by 0, 0 and 100;
                // OpenRequestAnswerAndClose checks it as {CM_GETPOS, 0, 0, 100}.
                auto frame = morvane::buildFrame(COMMAND_ACCEPTED, Bytes{rx->type(), 0, 0, 100});
                out.insert(out.end(), frame.begin(), frame.end());
            }
        }
        return out;
    };
}

BoardDescriptor sparvelBoard(std::string serial) {
    BoardDescriptor b;
    b.serialNumber = std::move(serial);
    b.description = "Sparvel CNC controller";
    return b;
}

class BoardFolderLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto driver = std::make_unique<sparvel::usb::Driver>();
        // The driver's only backend serves folder_, so MVOpenUSB sees just the boards a test
        // starts there.
        driver->addBackend(std::make_unique<sparvel::usb::BoardFolderBackend>(folder_.path()));
        morvane::installLink(std::move(driver), sparvel::realClock());
    }
    TempBoardFolder folder_;
};

TEST_F(BoardFolderLinkTest, OpenRequestAnswerAndClose) {
    // No server is running yet, so the folder holds no board.
    EXPECT_EQ(MVOpenUSB(), TC_USB_CONTROLLER_NOT_PRESENT);
    FakeBoardServer server(folder_.path(), sparvelBoard("SVE2E01"), acceptingBoard());
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);
    sparvel::ShortString serial;
    EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
    EXPECT_EQ(sparvel::toStdString(serial), "SVE2E01");

    link().beginRequest(CM_GETPOS);
    ASSERT_TRUE(link().sendRequest());
    ASSERT_TRUE(link().waitAnswer());
    EXPECT_EQ(link().answerType(), COMMAND_ACCEPTED);
    EXPECT_EQ(Bytes(link().answerPayload().begin(), link().answerPayload().end()),
              (Bytes{CM_GETPOS, 0, 0, 100}));
    // server.received() pins the exact request bytes as the board saw them.
    EXPECT_EQ(server.received(), (Bytes{0x02, CM_GETPOS, 0x01, 0x00, 0x03}));

    EXPECT_EQ(MVCloseUSB(), TC_OK);
    EXPECT_EQ(MVGetUSBPID(), 0u);
}

TEST_F(BoardFolderLinkTest, UpdatePidRewritesTheSimulatedBoardsProductId) {
    FakeBoardServer server(folder_.path(), sparvelBoard("SVPID"), acceptingBoard());
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    ASSERT_EQ(MVUpdatePID(0x1234), 1);
    // MVUpdatePID rewrites the dev file's productId to 0x1234 and keeps its description.
    auto dev = sparvel::usb::readDevFile(folder_.path(), "SVPID");
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->productId, 0x1234);
    EXPECT_EQ(dev->description, "Sparvel CNC controller");
    // The open link keeps the id it was opened with; a new open sees the new one.
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);
    ASSERT_EQ(MVCloseUSB(), TC_OK);
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    // The upper part 0x0403 stays the same and the low 16 bits become the new id, so 0x0403B688
    // turns into 0x04031234.
    EXPECT_EQ(MVGetUSBPID(), 0x04031234u);
    EXPECT_EQ(MVCloseUSB(), TC_OK);
}

TEST_F(BoardFolderLinkTest, UnpluggedBoardFailsRequestsUntilClosed) {
    auto server =
        std::make_unique<FakeBoardServer>(folder_.path(), sparvelBoard("SVGONE"), acceptingBoard());
    ASSERT_EQ(MVOpenUSB(), TC_OK);
    // Destroying the server while the link is open acts as unplugging the board.
    server.reset();
    // The wait ends as soon as the driver reports the device gone.
    bool answered = true;
    // At most 50 requests are tried; the loop stops at the first one left unanswered.
    for (int i = 0; i < 50 && answered; ++i) {
        link().beginRequest(CM_GETPOS);
        link().sendRequest();
        answered = link().waitAnswer();
    }
    EXPECT_FALSE(answered);
    link().beginRequest(CM_GETPOS);
    EXPECT_FALSE(link().sendRequest());
    EXPECT_TRUE(link().connected()); // until the program closes the link
    EXPECT_EQ(MVCloseUSB(), TC_OK);
    // After the close, a new open no longer finds the board.
    EXPECT_EQ(MVOpenUSB(), TC_USB_CONTROLLER_NOT_PRESENT);
}

} // namespace
