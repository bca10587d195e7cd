/*
 * Drives BoardFolderBackend against FakeBoardServer instances in a TempBoardFolder, covering
 * listing next to a scripted real-device backend through Driver, byte traffic with read timeouts,
 * one open at a time, unplugging, and rewriting the pid line of the .dev file through eeProgram.
 * In each test the server is built before the backend lists or opens anything, because it is the
 * server that writes the .dev file and listens on the socket those calls look for. The default
 * responder echoes, so what a test writes comes back to it as received bytes.
 */
#include "platform/usb/board_folder.h"
#include "platform/usb/board_folder_backend.h"
#include "platform/usb/scripted_device.h"
#include "platform/usb/usb_driver.h"
#include "tests/usb/fake_board_server.h"
#include "tests/support/eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace sparvel::usb;
using sparvel::usb::testing::FakeBoardServer;
using sparvel::usb::testing::TempBoardFolder;
using Bytes = std::vector<uint8_t>;

namespace {

// The description follows the serial: "SVB" gives "Sparvel CNC SVB". The default pid 0xB688 shows
// up in listed ids as 0x0403B688, with vendor 0x0403 in the high half.
BoardDescriptor board(std::string serial, uint16_t pid = 0xB688, uint32_t location = 0) {
    BoardDescriptor b;
    b.serialNumber = std::move(serial);
    b.description = "Sparvel CNC " + b.serialNumber;
    b.productId = pid;
    b.location = location;
    return b;
}

// Waits (real time, bounded) until the device reports at least n bytes waiting.
uint32_t waitForBytes(Device& d, uint32_t n) {
    uint32_t waiting = 0;
    // Stops early on a non-Ok status, so a dropped link ends the wait; the last count is returned,
    // so a shortfall below n fails the caller's expectation instead of hanging.
    sparvel::test_support::eventually(
        [&] { return d.getQueueStatus(waiting) != Status::Ok || waiting >= n; });
    return waiting;
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Real devices come first because their backend was added first; the boards then sort by serial,
// so SVA precedes SVB even though SVB's server started first.
TEST(BoardFolderBackend, ListFollowsRealDevicesThenBoardsBySerial) {
    TempBoardFolder folder;
    FakeBoardServer b2(folder.path(), board("SVB", 0x1234, 7));
    FakeBoardServer b1(folder.path(), board("SVA"));

    auto real = std::make_unique<ScriptedBackend>();
    DeviceInfo ftdi;
    ftdi.description = "FT232R USB UART";
    ftdi.serialNumber = "REAL1";
    ftdi.id = 0x04036001;
    sparvel::VirtualClock clock;
    real->add(ftdi, std::make_shared<ScriptedDevice>(clock));
    Driver driver;
    driver.addBackend(std::move(real));
    driver.addBackend(std::make_unique<BoardFolderBackend>(folder.path()));

    // Seeded with 99 so the check proves the call overwrote it.
    uint32_t count = 99;
    ASSERT_EQ(driver.createDeviceInfoList(count), Status::Ok);
    ASSERT_EQ(count, 3u);
    DeviceInfo info;
    const struct {
        const char* serial;
        uint32_t id;
        uint32_t location;
    } expected[] = {{"REAL1", 0x04036001, 0}, {"SVA", 0x0403B688, 0}, {"SVB", 0x04031234, 7}};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(driver.getDeviceInfoDetail(i, info), Status::Ok);
        EXPECT_EQ(info.serialNumber, expected[i].serial);
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_EQ(info.location, expected[i].location);
    }
    // After the loop info still holds the last entry, SVB.
    EXPECT_EQ(info.description, "Sparvel CNC SVB");
    EXPECT_EQ(driver.getDeviceInfoDetail(3, info), Status::DeviceNotFound);
}

TEST(BoardFolderBackend, BytesTravelBothWaysAndReadsHonourTheTimeout) {
    TempBoardFolder folder;
    FakeBoardServer server(folder.path(), board("SV1"));
    BoardFolderBackend backend(folder.path());
    std::unique_ptr<Device> d;
    ASSERT_EQ(backend.open("SV1", d), Status::Ok);

    const Bytes frame{0x02, 14, 0x01, 0x00, 0x03};
    uint32_t written = 0;
    ASSERT_EQ(d->write(frame.data(), 5, written), Status::Ok);
    EXPECT_EQ(written, 5u);
    // Waits for the echo first, so the read below takes all five bytes at once.
    EXPECT_EQ(waitForBytes(*d, 5), 5u);
    Bytes back(5);
    uint32_t got = 0;
    ASSERT_EQ(d->read(back.data(), 5, got), Status::Ok);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(back, frame);
    EXPECT_EQ(server.received(), frame);

    // Asking for more than arrives returns what came once the read time-out ends.
    ASSERT_EQ(d->setTimeouts(60, 60), Status::Ok);
    ASSERT_EQ(d->write(frame.data(), 3, written), Status::Ok);
    Bytes more(10);
    auto start = std::chrono::steady_clock::now();
    // Only 3 of the 10 asked-for bytes come back, so the read returns only after the 60 ms read
    // timeout; 50 ms is checked to leave slack for timer granularity.
    ASSERT_EQ(d->read(more.data(), 10, got), Status::Ok);
    auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    EXPECT_EQ(got, 3u);
    EXPECT_GE(tookMs, 50);

    // Purging drops what was received.
    ASSERT_EQ(d->write(frame.data(), 5, written), Status::Ok);
    waitForBytes(*d, 5);
    ASSERT_EQ(d->purge(kPurgeRx | kPurgeTx), Status::Ok);
    // Seeded non-zero so a zero proves the purge emptied the receive side.
    uint32_t waiting = 1;
    ASSERT_EQ(d->getQueueStatus(waiting), Status::Ok);
    EXPECT_EQ(waiting, 0u);
}

TEST(BoardFolderBackend, SecondOpenIsRefusedUntilClosed) {
    TempBoardFolder folder;
    FakeBoardServer server(folder.path(), board("SV1"));
    BoardFolderBackend backend(folder.path());
    // A second backend on the same folder: the lock sits on the .dev file, so it is refused just
    // as a second open on the same backend is.
    BoardFolderBackend otherUser(folder.path());
    std::unique_ptr<Device> first, second;
    ASSERT_EQ(backend.open("SV1", first), Status::Ok);
    EXPECT_EQ(otherUser.open("SV1", second), Status::DeviceNotOpened);
    EXPECT_EQ(backend.open("SV1", second), Status::DeviceNotOpened);
    // An unknown serial is DeviceNotFound, unlike the busy board's DeviceNotOpened.
    EXPECT_EQ(backend.open("NOPE", second), Status::DeviceNotFound);
    ASSERT_EQ(first->close(), Status::Ok);
    // A second close on the same handle reports InvalidHandle.
    EXPECT_EQ(first->close(), Status::InvalidHandle);
    EXPECT_EQ(otherUser.open("SV1", second), Status::Ok);
    // Dropping the handle closes it as well.
    second.reset();
    EXPECT_EQ(backend.open("SV1", first), Status::Ok);
}

TEST(BoardFolderBackend, UnplugFailsTheQueueStatusAndWrites) {
    TempBoardFolder folder;
    auto server = std::make_unique<FakeBoardServer>(folder.path(), board("SV1"));
    BoardFolderBackend backend(folder.path());
    std::unique_ptr<Device> d;
    ASSERT_EQ(backend.open("SV1", d), Status::Ok);
    // The destructor removes socket and .dev and closes the connection from the server thread, so
    // the device notices asynchronously and is polled below.
    server.reset(); // socket and .dev removed, connection dropped
    Status s = Status::Ok;
    uint32_t waiting = 0;
    sparvel::test_support::eventually([&] {
        s = d->getQueueStatus(waiting);
        return s != Status::Ok;
    });
    EXPECT_EQ(s, Status::IoError);
    uint32_t written = 0;
    const uint8_t byte = 0x02;
    EXPECT_NE(d->write(&byte, 1, written), Status::Ok);
    // Closing a dead link still succeeds, so the caller can release it.
    EXPECT_EQ(d->close(), Status::Ok);

    std::vector<DeviceInfo> list;
    ASSERT_EQ(backend.listDevices(list), Status::Ok);
    // Nothing is listed once the .dev file and socket are gone.
    EXPECT_TRUE(list.empty());
}

TEST(BoardFolderBackend, ChipMemoryReadsAndRewritesThePidLine) {
    TempBoardFolder folder;
    FakeBoardServer server(folder.path(), board("SV1", 0xB688, 3));
    // A line the layer does not know must survive the rewrite.
    { std::ofstream(boardDevPath(folder.path(), "SV1"), std::ios::app) << "firmware=0049\n"; }
    BoardFolderBackend backend(folder.path());
    std::unique_ptr<Device> d;
    ASSERT_EQ(backend.open("SV1", d), Status::Ok);
    EepromData data;
    ASSERT_EQ(d->eeRead(data), Status::Ok);
    EXPECT_EQ(data.vendorId, 0x0403);
    EXPECT_EQ(data.productId, 0xB688);
    EXPECT_EQ(data.description, "Sparvel CNC SV1");
    EXPECT_EQ(data.serialNumber, "SV1");

    data.productId = 0x00AB;
    ASSERT_EQ(d->eeProgram(data), Status::Ok);
    // The pid is written as four upper-case hex digits, and the unknown firmware line is kept
    // after the known keys.
    EXPECT_EQ(fileText(boardDevPath(folder.path(), "SV1")),
              "description=Sparvel CNC SV1\nvid=0403\npid=00AB\nlocation=3\nfirmware=0049\n");
    // The rewrite keeps the open lock.
    std::unique_ptr<Device> second;
    EXPECT_EQ(backend.open("SV1", second), Status::DeviceNotOpened);

    EepromData bad = data;
    // A zero signature2 is rejected as InvalidParameter.
    bad.signature2 = 0;
    EXPECT_EQ(d->eeProgram(bad), Status::InvalidParameter);

    std::vector<DeviceInfo> list;
    ASSERT_EQ(backend.listDevices(list), Status::Ok);
    ASSERT_EQ(list.size(), 1u);
    // Listing reads the rewritten file: vendor 0x0403 with pid 0x00AB gives 0x040300AB.
    EXPECT_EQ(list[0].id, 0x040300ABu);
}
