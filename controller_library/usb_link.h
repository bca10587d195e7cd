#pragma once
// The lowest layer of the controller library: finds the board among the USB
// devices, opens and configures the link, frames each request, writes it and
// collects the board's answer frame within the answer time-out.
//
// Not re-entrant: one request, one receiver and one answer for all exports. The
// caller makes one call at a time (the main program holds coCCom around each).
// Every wait runs on the injected clock.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controller_library/MorvaneController.h"
#include "controller_library/link_frame.h"
#include "platform/clock.h"
#include "platform/usb/usb_driver.h"

namespace morvane {

// The product word a board's USB description carries.
inline constexpr const char* kProductWord = "Sparvel";
// Link settings at open.
inline constexpr uint32_t kDriverTimeoutMs = 500;
inline constexpr uint8_t kLatencyTimerMs = 2;
inline constexpr uint32_t kUsbTransferSize = 20480;
inline constexpr uint32_t kResetPipeRetryCount = 100;
// The answer is polled this often.
inline constexpr uint32_t kAnswerPollMs = 2;
// Largest read from the driver at once, and largest request.
inline constexpr size_t kReadBufferSize = 64 * 1024;
inline constexpr size_t kRequestBufferSize = 64 * 1024;
// The serial number handed to the driver's open is at most this long.
inline constexpr size_t kOpenSerialMax = 49;

class UsbLink {
public:
    UsbLink(std::unique_ptr<sparvel::usb::Driver> driver, sparvel::Clock& clock);

    // Connection (the exports of the same names).
    bool discover();                                                // MVGetUSBController
    int32_t open();                                                 // MVOpenUSB
    int32_t close();                                                // MVCloseUSB
    bool usbCheck(sparvel::ShortString* serial, int32_t maxLength); // MVUSBCheck
    uint32_t usbPid() const;                                        // MVGetUSBPID
    bool updatePid(uint16_t productId);                             // MVUpdatePID
    bool purge();                                                   // MVPurge

    bool connected() const { return connected_; }
    const std::string& rememberedSerial() const { return serialNumber_; }
    uint32_t rememberedDeviceId() const { return deviceId_; }

    // Requests: begin, append the payload, send. sendRequest first drops every
    // byte still waiting from earlier answers, so a late answer is never taken
    // for this request's answer; true when the driver took the whole frame.
    FrameWriter& beginRequest(uint8_t code);
    bool sendRequest();
    // Bytes written as they are, without a frame (the sector upload's data).
    bool writeRaw(std::span<const uint8_t> bytes);

    // The common wait: polls every 2 ms until a frame is complete or the answer
    // time-out has passed. Returns frameComplete().
    bool waitAnswer();
    // The wait for a long answer of about n bytes: reads up to n bytes at a time
    // (each read bounded by the driver's read time-out) until they came, a frame
    // is complete or the answer time-out has passed. Returns frameComplete().
    bool waitByteCount(uint32_t n);

    bool frameComplete() const { return receiver_.frameComplete(); }
    uint8_t answerType() const { return receiver_.type(); }
    std::span<const uint8_t> answerPayload() const { return receiver_.payload(); }

    uint32_t answerTimeoutMs() const { return answerTimeoutMs_; }
    void setAnswerTimeoutMs(uint32_t ms) { answerTimeoutMs_ = ms; }
    // The driver's read and write time-outs of the open link.
    void setDriverTimeouts(uint32_t readMs, uint32_t writeMs);

    sparvel::Clock& clock() { return clock_; }

private:
    struct Found {
        bool present = false;
        bool examined = false;
        std::string serialNumber;
        uint32_t deviceId = 0;
    };
    Found scan();
    void startWait();
    // Feeds bytes until a frame completes; what follows it is kept for the next wait.
    void feed(std::span<const uint8_t> bytes);
    void drainStale();

    std::unique_ptr<sparvel::usb::Driver> driver_;
    sparvel::Clock& clock_;
    std::unique_ptr<sparvel::usb::Device> device_;
    bool connected_ = false;
    std::string serialNumber_;
    uint32_t deviceId_ = 0;
    uint32_t driverVersion_ = 0;
    uint32_t libraryVersion_ = 0;
    uint32_t answerTimeoutMs_ = 0; // 0 until the first open
    FrameWriter request_;
    std::vector<uint8_t> readBuffer_;
    // Bytes read after a complete frame, not yet fed.
    std::vector<uint8_t> pending_;
    FrameReceiver receiver_{LAST_ANSWER, kAnswerBufferSize};
};

// The library's one link. Made on first use with the system's driver and the
// real clock unless a test has installed another.
UsbLink& link();
// For tests of the library: replaces the link (closing none) with one on the
// given driver and clock.
void installLink(std::unique_ptr<sparvel::usb::Driver> driver, sparvel::Clock& clock);

} // namespace morvane
