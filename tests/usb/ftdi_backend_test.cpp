// The FTDI backend against a scripted stand-in for libftdi1 and libusb: what
// it lists, what it opens, how it reads, writes, purges and programs the
// chip's configuration memory, and what it does when the chip goes away.

#include "platform/usb/ftdi_backend.h"
#include "tests/usb/ftdi_fake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace sparvel::usb;
using ftdi_fake::Chunk;
using ftdi_fake::FakeChip;
using ftdi_fake::world;
using Bytes = std::vector<uint8_t>;

namespace {

class FtdiBackendTest : public ::testing::Test {
protected:
    void SetUp() override { ftdi_fake::reset(); }
    void TearDown() override {
        // Every list, handle and context the backend took was given back.
        EXPECT_EQ(world().deviceListsHeld, 0);
        EXPECT_EQ(world().handlesHeld, 0);
        EXPECT_EQ(world().contextsHeld, 0);
    }

    std::unique_ptr<Device> openBoard(FtdiBackend& backend, const std::string& serial) {
        std::unique_ptr<Device> device;
        EXPECT_EQ(backend.open(serial, device), Status::Ok);
        return device;
    }

    // Reads what waits, as the link's answer wait does, until n bytes came or
    // the device fails; bounded.
    static Bytes collect(Device& d, size_t n) {
        Bytes got;
        for (int pass = 0; pass < 100 && got.size() < n; ++pass) {
            uint32_t waiting = 0;
            if (d.getQueueStatus(waiting) != Status::Ok)
                break;
            Bytes buf(waiting);
            uint32_t read = 0;
            if (waiting > 0 && d.read(buf.data(), waiting, read) == Status::Ok)
                got.insert(got.end(), buf.begin(), buf.begin() + read);
        }
        return got;
    }
};

TEST_F(FtdiBackendTest, ListsEveryFtdiDeviceWithItsIdsStringsTypeAndLocation) {
    world().add("Keyboard", "K1").vendorId = 0x046D; // another vendor: not listed
    FakeChip& uart = world().add("FT232R USB UART", "A1");
    uart.productId = 0x6001;
    FakeChip& board = world().add("Sparvel CNC", "SV0001");
    board.bus = 3;
    board.ports = {2, 1};
    FakeChip& locked = world().add("Sparvel CNC", "SV0002");
    locked.accessible = false; // no permission: the case the udev rule mends
    FakeChip& longNames = world().add(std::string(70, 'D'), "0123456789ABCDEFGHIJ");
    longNames.bcdDevice = 0x1000;

    FtdiBackend backend;
    ASSERT_TRUE(backend.usable());
    std::vector<DeviceInfo> list;
    ASSERT_EQ(backend.listDevices(list), Status::Ok);
    ASSERT_EQ(list.size(), 4u);

    EXPECT_EQ(list[0].description, "FT232R USB UART");
    EXPECT_EQ(list[0].id, 0x04036001u);
    EXPECT_EQ(list[1].description, "Sparvel CNC");
    EXPECT_EQ(list[1].serialNumber, "SV0001");
    EXPECT_EQ(list[1].id, 0x0403B688u);
    EXPECT_EQ(list[1].type, 5u);          // FT232R
    EXPECT_EQ(list[1].location, 0x3021u); // bus, then each port, a nibble each
    EXPECT_EQ(list[1].flags, 0u);
    // A device whose strings cannot be read is listed as one in use, nameless.
    EXPECT_EQ(list[2].flags, kFlagOpened);
    EXPECT_EQ(list[2].description, "");
    EXPECT_EQ(list[2].serialNumber, "");
    EXPECT_EQ(list[3].description.size(), kDescriptionSize);
    EXPECT_EQ(list[3].serialNumber, "0123456789ABCDEF");
    EXPECT_EQ(list[3].type, 9u); // X series
}

TEST_F(FtdiBackendTest, WithoutAUsbBusListsNothingAndOpensNothing) {
    world().add("Sparvel CNC", "SV0001");
    world().usbInitFails = true;
    FtdiBackend backend;
    EXPECT_FALSE(backend.usable());
    std::vector<DeviceInfo> list;
    EXPECT_NE(backend.listDevices(list), Status::Ok);
    EXPECT_TRUE(list.empty());
    std::unique_ptr<Device> device;
    EXPECT_EQ(backend.open("SV0001", device), Status::DeviceNotFound);
}

TEST_F(FtdiBackendTest, OpensTheDeviceWithTheSerialNumberAndNoOther) {
    FakeChip& first = world().add("Sparvel CNC", "SV0001");
    FakeChip& second = world().add("Sparvel CNC", "SV0002");
    FtdiBackend backend;
    {
        auto device = openBoard(backend, "SV0002");
        ASSERT_TRUE(device);
        EXPECT_FALSE(first.open);
        EXPECT_TRUE(second.open);
        const Bytes request{0x02, 0x05, 0x01, 0x00, 0x03};
        uint32_t written = 0;
        ASSERT_EQ(device->write(request.data(), 5, written), Status::Ok);
        EXPECT_EQ(written, 5u);
        EXPECT_EQ(second.written, request);
        EXPECT_TRUE(first.written.empty());

        // The driver refuses a second open of an open device.
        std::unique_ptr<Device> again;
        EXPECT_EQ(backend.open("SV0002", again), Status::DeviceNotOpened);
    }
    // Destroying the device closed the chip.
    EXPECT_FALSE(second.open);
}

TEST_F(FtdiBackendTest, AnOpenThatFindsOrOpensNothingSaysWhich) {
    world().add("Sparvel CNC", "SV0001").openFails = true;
    world().add("Sparvel CNC", "SV0002").accessible = false;
    FtdiBackend backend;
    std::unique_ptr<Device> device;
    EXPECT_EQ(backend.open("SV0001", device), Status::DeviceNotOpened);
    EXPECT_EQ(backend.open("SV0002", device), Status::DeviceNotFound);
    EXPECT_EQ(backend.open("NOSUCH", device), Status::DeviceNotFound);
    EXPECT_FALSE(device);
}

// One board on the bus, opened by each test once it has scripted the chip.
class OneBoardTest : public FtdiBackendTest {
protected:
    void SetUp() override {
        FtdiBackendTest::SetUp();
        chip_ = &world().add("Sparvel CNC", "SV0001");
    }
    std::unique_ptr<Device> openIt() { return openBoard(backend_, "SV0001"); }

    FtdiBackend backend_;
    FakeChip* chip_ = nullptr;
};

TEST_F(OneBoardTest, ConfiguresTheChipAsTheLinkAsks) {
    FakeChip& chip = *chip_;
    auto device = openIt();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->setLatencyTimer(2), Status::Ok);
    EXPECT_EQ(device->setUSBParameters(20480, 20480), Status::Ok);
    // The end-of-frame character makes the chip hand over an answer at once.
    EXPECT_EQ(device->setChars({0x03, true, 0, false}), Status::Ok);
    EXPECT_EQ(chip.latencyMs, 2);
    EXPECT_EQ(chip.readChunk, 20480);
    EXPECT_EQ(chip.writeChunk, 20480);
    EXPECT_EQ(chip.eventChar, 0x03);
    EXPECT_EQ(chip.eventEnabled, 1);
    EXPECT_EQ(chip.errorEnabled, 0);
}

TEST_F(OneBoardTest, AFrameSplitOverSeveralTransfersArrivesWholeAndInOrder) {
    FakeChip& chip = *chip_;
    const Bytes frame{0x55, 0x02, 0x01, 0x04, 0x00, 0x10, 0x00, 0x00, 0x03};
    chip.incoming = {Chunk{{0x55, 0x02}}, Chunk{{0x01, 0x04, 0x00}},
                     Chunk{{0x10, 0x00, 0x00, 0x03}}};
    auto device = openIt();
    ASSERT_TRUE(device);
    EXPECT_EQ(collect(*device, frame.size()), frame);
}

TEST_F(OneBoardTest, ReadsTakeWhatWasAskedAndLeaveTheRestWaiting) {
    FakeChip& chip = *chip_;
    Bytes big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i);
    chip.incoming = {Chunk{big}};
    auto device = openIt();
    ASSERT_TRUE(device);

    uint32_t waiting = 0;
    ASSERT_EQ(device->getQueueStatus(waiting), Status::Ok);
    EXPECT_EQ(waiting, 5000u); // more than one transfer's worth, all counted
    Bytes head(100);
    uint32_t got = 0;
    ASSERT_EQ(device->read(head.data(), 100, got), Status::Ok);
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(Bytes(head.begin(), head.end()), Bytes(big.begin(), big.begin() + 100));
    ASSERT_EQ(device->getQueueStatus(waiting), Status::Ok);
    EXPECT_EQ(waiting, 4900u);
    Bytes rest(4900);
    ASSERT_EQ(device->read(rest.data(), 4900, got), Status::Ok);
    EXPECT_EQ(got, 4900u);
    EXPECT_EQ(rest, Bytes(big.begin() + 100, big.end()));
}

TEST_F(OneBoardTest, AShortReadEndsAtTheReadTimeoutWithWhatCame) {
    FakeChip& chip = *chip_;
    chip.incoming = {Chunk{{0x02, 0x01, 0x04}}};
    auto device = openIt();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->setTimeouts(40, 40), Status::Ok);

    using Clock = std::chrono::steady_clock;
    Bytes buf(10);
    uint32_t got = 0;
    auto start = Clock::now();
    EXPECT_EQ(device->read(buf.data(), 10, got), Status::Ok);
    auto waited = Clock::now() - start;
    EXPECT_EQ(got, 3u);
    EXPECT_GE(waited, std::chrono::milliseconds(35));
    EXPECT_LT(waited, std::chrono::seconds(2));

    // Nothing at all: no bytes, and still no error.
    start = Clock::now();
    EXPECT_EQ(device->read(buf.data(), 10, got), Status::Ok);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(35));
}

TEST_F(OneBoardTest, ADeviceUnpluggedMidFrameFailsEveryCallAfterwards) {
    FakeChip& chip = *chip_;
    chip.incoming = {Chunk{{0x02, 0x01, 0x04}}};
    auto device = openIt();
    ASSERT_TRUE(device);
    uint32_t waiting = 0;
    ASSERT_EQ(device->getQueueStatus(waiting), Status::Ok);
    ASSERT_EQ(waiting, 3u);

    // The first part of the answer came; then the board went.
    chip.unplugged = true;
    Bytes buf(16);
    uint32_t got = 0;
    EXPECT_EQ(device->read(buf.data(), 9, got), Status::Ok);
    EXPECT_EQ(got, 3u);
    EXPECT_NE(device->getQueueStatus(waiting), Status::Ok);
    EXPECT_NE(device->read(buf.data(), 6, got), Status::Ok);
    EXPECT_EQ(got, 0u);
    const Bytes request{0x02, 0x05, 0x01, 0x00, 0x03};
    uint32_t written = 99;
    EXPECT_NE(device->write(request.data(), 5, written), Status::Ok);
    EXPECT_EQ(written, 0u);
    EXPECT_NE(device->purge(kPurgeRx | kPurgeTx), Status::Ok);
}

TEST_F(OneBoardTest, AnUnpluggedDeviceClosesAndOpensAgainOncePluggedBack) {
    FakeChip& chip = *chip_;
    auto device = openIt();
    ASSERT_TRUE(device);
    chip.unplugged = true;
    // The handle is gone whatever the release of the vanished interface said:
    // a close that failed here would keep the link open on a dead device.
    EXPECT_EQ(device->close(), Status::Ok);
    EXPECT_FALSE(chip.open);
    device.reset();

    chip.unplugged = false;
    device = openIt();
    EXPECT_TRUE(device);
}

TEST_F(OneBoardTest, AWriteTheChipTakesOnlyPartOfIsReportedShort) {
    FakeChip& chip = *chip_;
    chip.acceptPerWrite = 3;
    auto device = openIt();
    ASSERT_TRUE(device);
    const Bytes request{0x02, 0x05, 0x01, 0x00, 0x03};
    uint32_t written = 0;
    device->write(request.data(), 5, written);
    EXPECT_EQ(written, 3u);
}

TEST_F(OneBoardTest, PurgeDropsWhatWaitsOnBothSidesReceiveFirst) {
    FakeChip& chip = *chip_;
    chip.incoming = {Chunk{{0x02, 0x01}}, Chunk{{0x04, 0x00}}};
    auto device = openIt();
    ASSERT_TRUE(device);
    uint32_t waiting = 0;
    ASSERT_EQ(device->getQueueStatus(waiting), Status::Ok);
    ASSERT_EQ(waiting, 2u); // read from the chip already: held by the backend

    EXPECT_EQ(device->purge(kPurgeRx), Status::Ok);
    EXPECT_EQ(device->purge(kPurgeTx), Status::Ok);
    EXPECT_EQ(chip.flushes, (std::vector<char>{'r', 't'}));
    ASSERT_EQ(device->getQueueStatus(waiting), Status::Ok);
    EXPECT_EQ(waiting, 0u);
}

// ---- the chip's configuration memory ----

class FtdiEepromTest : public OneBoardTest {
protected:
    void SetUp() override {
        OneBoardTest::SetUp();
        original_ = chip_->eeprom;
        device_ = openIt();
        ASSERT_TRUE(device_);
        device_->setLatencyTimer(2);
    }
    void TearDown() override {
        device_.reset();
        OneBoardTest::TearDown();
    }

    Status rewritePid(uint16_t pid) {
        EepromData data;
        if (Status s = device_->eeRead(data); s != Status::Ok)
            return s;
        data.productId = pid;
        return device_->eeProgram(data);
    }

    // The byte offsets where the chip's image differs from the original.
    std::vector<size_t> changedBytes() const {
        std::vector<size_t> at;
        for (size_t i = 0; i < original_.size(); ++i)
            if (chip_->eeprom[i] != original_[i])
                at.push_back(i);
        return at;
    }

    Bytes original_;
    std::unique_ptr<Device> device_;
};

TEST_F(FtdiEepromTest, ReadsTheIdsAndStrings) {
    EepromData data;
    ASSERT_EQ(device_->eeRead(data), Status::Ok);
    EXPECT_EQ(data.vendorId, 0x0403);
    EXPECT_EQ(data.productId, 0xB688);
    EXPECT_EQ(data.manufacturer, "Morvane");
    EXPECT_EQ(data.description, "Sparvel CNC");
    EXPECT_EQ(data.serialNumber, "SV0001");
}

TEST_F(FtdiEepromTest, AProductIdRewriteChangesOnlyTheProductIdAndTheChecksum) {
    ASSERT_EQ(rewritePid(0x6001), Status::Ok);
    const size_t checksumAt = ftdi_fake::kEepromSize - 2;
    EXPECT_EQ(changedBytes(), (std::vector<size_t>{4, 5, checksumAt, checksumAt + 1}));
    EXPECT_EQ(chip_->eeprom[4] | (chip_->eeprom[5] << 8), 0x6001);
    EXPECT_EQ(chip_->eeprom[checksumAt] | (chip_->eeprom[checksumAt + 1] << 8),
              ftdi_fake::eepromChecksum(chip_->eeprom));
    // Programming the memory upsets the chip's latency timer; the link's is back.
    EXPECT_EQ(chip_->latencyMs, 2);

    // And back again: the very image the chip came with.
    ASSERT_EQ(rewritePid(0xB688), Status::Ok);
    EXPECT_EQ(chip_->eeprom, original_);
}

TEST_F(FtdiEepromTest, AFailedWriteIsReportedAndLeavesTheOldImage) {
    chip_->eepromWriteFailures = 1;
    chip_->eepromFailAtWord = 10; // the product id went in, the rest did not
    EXPECT_NE(rewritePid(0x6001), Status::Ok);
    EXPECT_EQ(chip_->eeprom, original_);
    EXPECT_EQ(chip_->latencyMs, 2);
}

TEST_F(FtdiEepromTest, AFailedReadWritesNothing) {
    chip_->eepromReadFails = true;
    EepromData data;
    EXPECT_EQ(device_->eeRead(data), Status::EepromReadFailed);
    data.productId = 0x6001;
    EXPECT_NE(device_->eeProgram(data), Status::Ok);
    EXPECT_EQ(chip_->eepromWrites, 0);
}

TEST_F(FtdiEepromTest, AnImageOfAnUnknownLayoutIsNotRewritten) {
    // A checksum that does not add up: not a layout this rewrite knows.
    chip_->eeprom[ftdi_fake::kEepromSize - 1] ^= 0xFF;
    original_ = chip_->eeprom;
    EXPECT_NE(rewritePid(0x6001), Status::Ok);
    EXPECT_EQ(chip_->eepromWrites, 0);
    EXPECT_EQ(chip_->eeprom, original_);
}

TEST_F(FtdiEepromTest, ChangedStringsAreRefusedRatherThanRebuilt) {
    EepromData data;
    ASSERT_EQ(device_->eeRead(data), Status::Ok);
    data.description = "Another";
    EXPECT_NE(device_->eeProgram(data), Status::Ok);
    EXPECT_EQ(chip_->eepromWrites, 0);
}

} // namespace
