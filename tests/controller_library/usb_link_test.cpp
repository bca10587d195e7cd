/*
 * Tests the controller library's USB link on a scripted backend and a virtual clock, covering
 * discovery, open and close, serial check, product id rewrite, purge and framed request and answer
 * waits. Each test installs a fresh driver through the fixture, drives it with the exported MV
 * functions or the link() object, and then checks what the scripted devices recorded. Time moves
 * only through the shared virtual clock, so wait durations are exact virtual milliseconds.
 */
#include "controller_library/MorvaneController.h"
#include "controller_library/link_frame.h"
#include "controller_library/usb_link.h"
#include "platform/clock.h"
#include "platform/usb/scripted_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using morvane::buildFrame;
using morvane::link;
using sparvel::VirtualClock;
using sparvel::usb::DeviceInfo;
using sparvel::usb::ScriptedBackend;
using sparvel::usb::ScriptedDevice;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds one listed device's identity; the tests compare the id whole, e.g. 0x0403B688 is what
// MVGetUSBPID later reports for the board.
DeviceInfo deviceInfo(std::string description, std::string serial, uint32_t id) {
    DeviceInfo info;
    info.description = std::move(description);
    info.serialNumber = std::move(serial);
    info.id = id;
    return info;
}

// The library's link on a scripted backend and a virtual clock.
class LinkTest : public ::testing::Test {
protected:
    // Replaces the link's driver with a new one whose single backend lists the given devices in
    // order, each a ScriptedDevice on clock_. Ownership of the backend passes to the driver and
    // then to the link, so backend_ is only a raw view that stays meaningful until the next
    // install; devices_ keeps shared ownership so tests can still inspect a device the link has
    // let go.
    void install(const std::vector<DeviceInfo>& devices) {
        auto backend = std::make_unique<ScriptedBackend>();
        // The pointer is taken before the unique_ptr is moved away.
        backend_ = backend.get();
        // Cleared so board() refers to this install's devices and not an earlier one's.
        devices_.clear();
        for (const auto& info : devices) {
            auto dev = std::make_shared<ScriptedDevice>(clock_);
            backend->add(info, dev);
            devices_.push_back(dev);
        }
        auto driver = std::make_unique<sparvel::usb::Driver>();
        driver->addBackend(std::move(backend));
        // Giving the link clock_ makes every wait read the virtual time the tests advance.
        morvane::installLink(std::move(driver), clock_);
    }
    // A non-board chip is listed first and the board second, so discovery must skip past the first
    // entry.
    void SetUp() override {
        install({deviceInfo("FT232R USB UART", "A1", 0x04036001),
                 deviceInfo("Sparvel CNC", "SV123456789", 0x0403B688)});
    }
    // The last installed device; needs at least one, and with the default setup it is the board.
    ScriptedDevice& board() { return *devices_.back(); }
    void openBoard() { ASSERT_EQ(MVOpenUSB(), TC_OK); }

    // Starts at 1000 ms, so tests measure differences of tickCountMs, never absolute values.
    VirtualClock clock_{1000};
    ScriptedBackend* backend_ = nullptr;
    std::vector<std::shared_ptr<ScriptedDevice>> devices_;
};

// The word match is case-sensitive: "sparvel lower" does not match, while "The Sparvel" and
// "Sparvel CNC" do, wherever the word stands. With no match the last device examined is still
// remembered; an empty or failing list leaves an empty serial and id 0.
TEST_F(LinkTest, DiscoveryPicksTheFirstDeviceWithTheProductWord) {
    struct Case {
        const char* name;
        std::vector<DeviceInfo> devices;
        bool listFails;
        bool found;
        std::string serial;
        uint32_t id;
    };
    const std::vector<Case> cases = {
        {"only the second carries the word",
         {deviceInfo("FT232R", "A1", 0x04036001), deviceInfo("Sparvel CNC", "SV2", 0x0403B688),
          deviceInfo("Sparvel other", "SV3", 0x0403B689)},
         false,
         true,
         "SV2",
         0x0403B688},
        {"none carries it: the last examined is remembered",
         {deviceInfo("FT232R", "A1", 0x04036001), deviceInfo("sparvel lower", "A2", 0x04036002)},
         false,
         false,
         "A2",
         0x04036002},
        {"no device: nothing remembered", {}, false, false, "", 0},
        {"a failing list counts as no device",
         {deviceInfo("Sparvel CNC", "SV9", 0x0403B688)},
         true,
         false,
         "",
         0},
        {"serial numbers are cut to the driver's 16 characters",
         {deviceInfo("The Sparvel", "0123456789ABCDEFGH", 0x0403B688)},
         false,
         true,
         "0123456789ABCDEF",
         0x0403B688},
    };
    // Each case reinstalls first, so nothing remembered leaks from the previous case; failList is
    // set before discovery runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(c.devices);
        backend_->failList(c.listFails);
        EXPECT_EQ(MVGetUSBController(), c.found ? 1 : 0);
        EXPECT_EQ(link().rememberedSerial(), c.serial);
        EXPECT_EQ(link().rememberedDeviceId(), c.id);
    }
}

// Without a board open reports not present; a refused open gives TC_OPEN_FAIL and leaves the PID
// at 0, and the same install opens once the refusal is lifted.
TEST_F(LinkTest, OpenResults) {
    install({deviceInfo("FT232R", "A1", 0x04036001)});
    EXPECT_EQ(MVOpenUSB(), TC_USB_CONTROLLER_NOT_PRESENT);

    install({deviceInfo("Sparvel", "SV1", 0x0403B688)});
    backend_->refuseOpen(true);
    EXPECT_EQ(MVOpenUSB(), TC_OPEN_FAIL);
    EXPECT_EQ(MVGetUSBPID(), 0u);
    backend_->refuseOpen(false);
    EXPECT_EQ(MVOpenUSB(), TC_OK);
}

// The answer time-out is 0 until open sets it to 500 ms, matching the device read and write
// time-outs.
TEST_F(LinkTest, OpenConfiguresTheLinkOnceAndRemembersTheBoard) {
    EXPECT_EQ(link().answerTimeoutMs(), 0u);
    openBoard();
    ScriptedDevice& d = board();
    EXPECT_EQ(d.readTimeoutMs, 500u);
    EXPECT_EQ(d.writeTimeoutMs, 500u);
    EXPECT_EQ(d.latencyMs, 2);
    EXPECT_EQ(d.inTransferSize, 20480u);
    EXPECT_EQ(d.outTransferSize, 20480u);
    EXPECT_EQ(d.chars.eventChar, ETX);
    EXPECT_TRUE(d.chars.eventEnabled);
    EXPECT_FALSE(d.chars.errorEnabled);
    EXPECT_EQ(d.resetPipeRetryCount, 100u);
    EXPECT_EQ(link().answerTimeoutMs(), 500u);
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);

    // Open on an open link does not touch the device.
    uint32_t settings = d.settingCalls;
    // Counts taken now show a second open performs no new list, no new device open and no setting
    // call.
    uint32_t lists = backend_->listCount();
    EXPECT_EQ(MVOpenUSB(), TC_OK);
    EXPECT_EQ(backend_->openCount(), 1u);
    EXPECT_EQ(backend_->listCount(), lists);
    EXPECT_EQ(d.settingCalls, settings);
}

// Closing a link that is not open succeeds; a failing device close leaves the link connected, so a
// retry can still close it.
TEST_F(LinkTest, CloseResults) {
    EXPECT_EQ(MVCloseUSB(), TC_OK); // not open
    openBoard();
    board().failClose(true);
    EXPECT_EQ(MVCloseUSB(), TC_CLOSE_FAIL);
    EXPECT_TRUE(link().connected());
    board().failClose(false);
    EXPECT_EQ(MVCloseUSB(), TC_OK);
    EXPECT_FALSE(link().connected());
    EXPECT_TRUE(board().closed);
    EXPECT_EQ(MVGetUSBPID(), 0u);
    // The remembered board survives the close.
    EXPECT_EQ(link().rememberedSerial(), "SV123456789");
    EXPECT_EQ(MVOpenUSB(), TC_OK);
}

// maxLength is clamped: zero or negative yields an empty string, and anything at or above the
// serial's length yields it whole. The call returns 1 because a board is found.
TEST_F(LinkTest, UsbCheckCopiesTheSerialCutToTheMaximum) {
    struct Case {
        int32_t maxLength;
        std::string expected;
    };
    const Case cases[] = {
        {8, "SV123456"}, {255, "SV123456789"}, {0, ""}, {-3, ""}, {999, "SV123456789"}};
    for (const auto& c : cases) {
        sparvel::ShortString serial = sparvel::makeShortString("old");
        EXPECT_EQ(MVUSBCheck(&serial, c.maxLength), 1);
        EXPECT_EQ(sparvel::toStdString(serial), c.expected) << c.maxLength;
    }

    // While open there is no scan.
    openBoard();
    // While open the check answers from the open board without listing devices.
    uint32_t lists = backend_->listCount();
    sparvel::ShortString serial;
    EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
    EXPECT_EQ(backend_->listCount(), lists);

    // With no board listed the call returns 0 but still copies the remembered serial of the last
    // device examined.
    install({deviceInfo("FT232R", "A1", 0x04036001)});
    EXPECT_EQ(MVUSBCheck(&serial, 255), 0);
    EXPECT_EQ(sparvel::toStdString(serial), "A1");
}

// Discovery while open still reports whether the list holds a board, but neither a different board
// nor no board replaces the open board's serial or PID.
TEST_F(LinkTest, DiscoveryWhileOpenKeepsTheOpenBoardsIdentity) {
    openBoard();
    // The list changes under the open link: first another board, then no board.
    backend_->clear();
    backend_->add(deviceInfo("Sparvel second", "SV0", 0x0403B600),
                  std::make_shared<ScriptedDevice>(clock_));
    EXPECT_EQ(MVGetUSBController(), 1);
    EXPECT_EQ(link().rememberedSerial(), "SV123456789");
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);

    backend_->clear();
    backend_->add(deviceInfo("FT232R", "A9", 0x04036001), std::make_shared<ScriptedDevice>(clock_));
    EXPECT_EQ(MVGetUSBController(), 0);
    sparvel::ShortString serial;
    EXPECT_EQ(MVUSBCheck(&serial, 255), 1);
    EXPECT_EQ(sparvel::toStdString(serial), "SV123456789");
    EXPECT_EQ(MVGetUSBPID(), 0x0403B688u);
}

// Needs the open link, otherwise 0. A rewrite changes only the product id, keeps the description,
// and leaves signatures 0x00000000 and 0xFFFFFFFF and version 2. Either of the two scripted memory
// failures makes it return 0 and leaves the earlier id 0x1234 in place.
TEST_F(LinkTest, UpdatePidRewritesTheChipMemory) {
    EXPECT_EQ(MVUpdatePID(0x1234), 0); // needs the open link
    openBoard();
    board().eeprom.productId = 0xB688;
    board().eeprom.description = "Sparvel CNC";
    EXPECT_EQ(MVUpdatePID(0x1234), 1);
    EXPECT_EQ(board().eeprom.productId, 0x1234);
    EXPECT_EQ(board().eeprom.description, "Sparvel CNC");
    EXPECT_EQ(board().eeprom.signature1, 0x00000000u);
    EXPECT_EQ(board().eeprom.signature2, 0xFFFFFFFFu);
    EXPECT_EQ(board().eeprom.version, 2u);

    board().failEeprom(true, false);
    EXPECT_EQ(MVUpdatePID(0x5678), 0);
    board().failEeprom(false, true);
    EXPECT_EQ(MVUpdatePID(0x5678), 0);
    EXPECT_EQ(board().eeprom.productId, 0x1234);
}

// Returns 1 even with no link open and with the device unplugged; the device records purge masks 1
// then 2, receive before transmit.
TEST_F(LinkTest, PurgeEmptiesReceiveThenTransmitAndIsAlwaysTrue) {
    EXPECT_EQ(MVPurge(), 1);
    openBoard();
    board().deliver({1, 2, 3});
    board().unplug();
    EXPECT_EQ(MVPurge(), 1);
    EXPECT_EQ(board().purges, (std::vector<uint32_t>{1, 2}));
}

// ---------------------------------------------------------------------------
// Requests and waits

TEST_F(LinkTest, RequestsGoOutAsOneFrameEach) {
    // Each frame starts with 0x02 and ends with 0x03; between them come the command code, a
    // two-byte field that reads 1 with no payload and 3 with two payload bytes, and then the
    // payload.
    openBoard();
    link().beginRequest(CM_GETPOS);
    EXPECT_TRUE(link().sendRequest());
    auto& w = link().beginRequest(CM_SET_OUTPUT);
    w.payload().u8(0x81);
    w.payload().u8(0xFF);
    EXPECT_TRUE(link().sendRequest());
    ASSERT_EQ(board().writes().size(), 2u);
    EXPECT_EQ(board().writes()[0], (Bytes{0x02, 14, 0x01, 0x00, 0x03}));
    EXPECT_EQ(board().writes()[1], (Bytes{0x02, 2, 0x03, 0x00, 0x81, 0xFF, 0x03}));
}

TEST_F(LinkTest, ShortWriteIsNotSent) {
    openBoard();
    // The scripted reply accepts only 3 of the 5 request bytes, and a partial write counts as not
    // sent.
    board().reply({{}, 3});
    link().beginRequest(CM_GETPOS);
    EXPECT_FALSE(link().sendRequest());

    EXPECT_EQ(MVCloseUSB(), TC_OK);
    link().beginRequest(CM_GETPOS);
    EXPECT_FALSE(link().sendRequest()); // nothing is written without the link
}

// One scripted answer: chunks with their virtual times, whether the wait must complete, and the
// expected type and payload.
struct WaitCase {
    const char* name;
    std::vector<ScriptedDevice::Chunk> chunks;
    bool complete;
    uint8_t type;
    Bytes payload;
    // Virtual time the wait took: at least / at most.
    uint32_t minMs, maxMs;
};

// With the 500 ms answer time-out, an answer at 480 ms is taken and one at 520 ms is not; the
// upper bounds leave a few milliseconds for the polling step. Leading bytes before the 0x02 start
// are skipped, a trailing partial frame does not disturb the answer, and a truncated frame or a
// wrong end byte waits out the full time-out.
TEST_F(LinkTest, AnswerWaitOnCleanSplitGarbageLateAndTruncatedAnswers) {
    const Bytes accepted = buildFrame(COMMAND_ACCEPTED, Bytes{5, 0, 1, 100});
    auto part = [&](size_t from, size_t to) {
        return Bytes(accepted.begin() + from, accepted.begin() + to);
    };
    const std::vector<WaitCase> cases = {
        {"clean, at once", {{0, accepted}}, true, 1, {5, 0, 1, 100}, 0, 0},
        {"split over three polls",
         {{0, part(0, 2)}, {3, part(2, 6)}, {9, part(6, 9)}},
         true,
         1,
         {5, 0, 1, 100},
         9,
         12},
        {"garbage before and after",
         {{0, Bytes{0x55, 0x03, 0xFF}}, {1, accepted}, {1, Bytes{0x02, 0x02}}},
         true,
         1,
         {5, 0, 1, 100},
         1,
         4},
        {"answer at 480 ms still counts", {{480, accepted}}, true, 1, {5, 0, 1, 100}, 480, 484},
        {"answer after the time-out is missed", {{520, accepted}}, false, 0, {}, 500, 504},
        {"truncated answer times out", {{0, part(0, 7)}}, false, 0, {}, 500, 504},
        {"wrong end byte times out",
         {{0, Bytes{0x02, 0x01, 0x01, 0x00, 0x04}}},
         false,
         0,
         {},
         500,
         504},
        {"silence times out", {}, false, 0, {}, 500, 504},
    };
    openBoard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        board().reply({c.chunks, std::nullopt});
        link().beginRequest(CM_MOVE);
        ASSERT_TRUE(link().sendRequest());
        uint32_t start = clock_.tickCountMs();
        EXPECT_EQ(link().waitAnswer(), c.complete);
        uint32_t took = clock_.tickCountMs() - start;
        EXPECT_GE(took, c.minMs);
        EXPECT_LE(took, c.maxMs);
        if (c.complete) {
            EXPECT_EQ(link().answerType(), c.type);
            EXPECT_EQ(Bytes(link().answerPayload().begin(), link().answerPayload().end()),
                      c.payload);
        }
        clock_.advance(1000); // let whatever was late arrive before the next case
    }
}

// The SEND_VER answer lands at 700 ms, after the 500 ms time-out and, with the extra 300 ms,
// before the next request; the second wait must still yield that request's COMMAND_ACCEPTED.
TEST_F(LinkTest, LateAnswerIsNeverTakenForTheNextRequest) {
    openBoard();
    // The first request's answer comes after its time-out.
    board().answer(buildFrame(SEND_VER, Bytes{'0', '0', '4', '8'}), 700);
    link().beginRequest(CM_GET_VERSION);
    ASSERT_TRUE(link().sendRequest());
    EXPECT_FALSE(link().waitAnswer());
    clock_.advance(300);

    board().answer(buildFrame(COMMAND_ACCEPTED, Bytes{0, 0, 0, 100}), 5);
    link().beginRequest(CM_STOP);
    ASSERT_TRUE(link().sendRequest());
    ASSERT_TRUE(link().waitAnswer());
    EXPECT_EQ(link().answerType(), COMMAND_ACCEPTED);
}

// Two complete frames arrive in one read; the first is the answer, and the second stays buffered
// for the next waitAnswer.
TEST_F(LinkTest, FrameFollowingAnAnswerInTheSameReadDoesNotOverwriteIt) {
    openBoard();
    Bytes both = buildFrame(COMMAND_ACCEPTED, Bytes{7, 0, 1, 90});
    Bytes second = buildFrame(BUFFER_FULL, Bytes(29, 0xEE));
    both.insert(both.end(), second.begin(), second.end());
    board().answer(both);
    link().beginRequest(CM_MOVE);
    ASSERT_TRUE(link().sendRequest());
    ASSERT_TRUE(link().waitAnswer());
    EXPECT_EQ(link().answerType(), COMMAND_ACCEPTED);
    EXPECT_EQ(Bytes(link().answerPayload().begin(), link().answerPayload().end()),
              (Bytes{7, 0, 1, 90}));
    // The rest is kept for a wait that follows without a new request.
    ASSERT_TRUE(link().waitAnswer());
    EXPECT_EQ(link().answerType(), BUFFER_FULL);
}

// A failing queue status ends the wait at once, with no virtual time passing.
TEST_F(LinkTest, FailingQueueStatusEndsTheWaitAtOnce) {
    openBoard();
    board().failQueueStatus(true);
    uint32_t start = clock_.tickCountMs();
    EXPECT_FALSE(link().waitAnswer());
    EXPECT_EQ(clock_.tickCountMs(), start);
}

// With a zero time-out the wait fails before asking the queue status even once, although a
// complete frame is waiting.
TEST_F(LinkTest, ZeroAnswerTimeoutReturnsAtOnce) {
    openBoard();
    link().setAnswerTimeoutMs(0);
    board().deliver(buildFrame(COMMAND_ACCEPTED, Bytes{0, 0, 0, 0}));
    EXPECT_FALSE(link().waitAnswer());
    EXPECT_EQ(board().queueStatusCalls, 0u);
}

// waitByteCount is given the whole frame's size, 1000 payload bytes plus framing, delivered as 300
// bytes and then the rest 40 ms later.
TEST_F(LinkTest, ByteCountWait) {
    openBoard();
    Bytes data(1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    Bytes answer = buildFrame(SEND_SD_FILEDATA, data);

    // Arriving in pieces within the time-out.
    board().reply({{{0, Bytes(answer.begin(), answer.begin() + 300)},
                    {40, Bytes(answer.begin() + 300, answer.end())}},
                   std::nullopt});
    link().beginRequest(CM_FREAD);
    ASSERT_TRUE(link().sendRequest());
    ASSERT_TRUE(link().waitByteCount(static_cast<uint32_t>(answer.size())));
    EXPECT_EQ(link().answerType(), SEND_SD_FILEDATA);
    EXPECT_EQ(Bytes(link().answerPayload().begin(), link().answerPayload().end()), data);

    // A truncated long answer ends after the answer time-out of virtual time.
    board().reply({{{0, Bytes(answer.begin(), answer.begin() + 600)}}, std::nullopt});
    link().beginRequest(CM_FREAD);
    ASSERT_TRUE(link().sendRequest());
    uint32_t start = clock_.tickCountMs();
    EXPECT_FALSE(link().waitByteCount(static_cast<uint32_t>(answer.size())));
    EXPECT_GE(clock_.tickCountMs() - start, 500u);
    EXPECT_LE(clock_.tickCountMs() - start, 1100u);
}

// A payload as long as the answer buffer plus framing exceeds the buffer, so that frame is dropped
// and the empty SEND_SD_EXEC frame after it becomes the answer.
TEST_F(LinkTest, AnswerLargerThanTheAnswerBufferIsDropped) {
    openBoard();
    Bytes huge = buildFrame(SEND_SD_FILESEC, Bytes(morvane::kAnswerBufferSize, 0x5A));
    Bytes small = buildFrame(SEND_SD_EXEC);
    board().reply({{{0, huge}, {1, small}}, std::nullopt});
    link().beginRequest(CM_READFSEC);
    ASSERT_TRUE(link().sendRequest());
    ASSERT_TRUE(link().waitAnswer());
    EXPECT_EQ(link().answerType(), SEND_SD_EXEC);
    EXPECT_TRUE(link().answerPayload().empty());
}

} // namespace
