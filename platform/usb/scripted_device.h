#pragma once
// An in-process device for unit tests of the link: every write is recorded and
// answered from a script of replies, each reply's bytes arriving in chunks at
// chosen times after the write on the test's clock. Covers canned answers,
// answers split across reads, late answers, short writes and silence, plus an
// unplug and failing driver calls.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/usb/usb_device.h"

namespace sparvel::usb {

class ScriptedDevice {
public:
    struct Chunk {
        uint32_t delayMs = 0; // after the write that triggers the reply
        std::vector<uint8_t> bytes;
    };
    struct Reply {
        std::vector<Chunk> chunks;           // empty: silence
        std::optional<uint32_t> acceptBytes; // short write: bytes the write takes
    };

    explicit ScriptedDevice(Clock& clock) : clock_(clock) {}

    // Queues the reply to the next write not yet answered.
    void reply(Reply r) { replies_.push_back(std::move(r)); }
    // Shorthand: the whole answer at once, delayMs after the write.
    void answer(std::vector<uint8_t> bytes, uint32_t delayMs = 0);
    void silence() { replies_.push_back({}); }
    // Bytes arriving on their own (a late answer of an earlier request).
    void deliver(std::vector<uint8_t> bytes, uint32_t delayMs = 0);
    // Every call fails from now on, as after pulling the plug.
    void unplug() { unplugged_ = true; }
    void failQueueStatus(bool fail) { failQueueStatus_ = fail; }
    void failEeprom(bool read, bool program) {
        failEeRead_ = read;
        failEeProgram_ = program;
    }
    void failClose(bool fail) { failClose_ = fail; }

    // What the library did to the device.
    const std::vector<std::vector<uint8_t>>& writes() const { return writes_; }
    std::vector<uint8_t> allWritten() const;
    uint32_t readTimeoutMs = 0, writeTimeoutMs = 0;
    uint8_t latencyMs = 16;
    uint32_t inTransferSize = 0, outTransferSize = 0;
    SpecialChars chars;
    uint32_t resetPipeRetryCount = 0;
    std::vector<uint32_t> purges;
    EepromData eeprom;
    uint32_t readCalls = 0, queueStatusCalls = 0, settingCalls = 0;
    bool closed = false;

    // The Device interface, forwarded by the handles the backend hands out.
    Status close();
    Status read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead);
    Status write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten);
    Status getQueueStatus(uint32_t& bytesWaiting);
    Status setTimeouts(uint32_t readMs, uint32_t writeMs);
    Status setLatencyTimer(uint8_t ms);
    Status setUSBParameters(uint32_t in, uint32_t out);
    Status setChars(const SpecialChars& c);
    Status setResetPipeRetryCount(uint32_t count);
    Status purge(uint32_t mask);
    Status eeRead(EepromData& data);
    Status eeProgram(const EepromData& data);
    Status getDriverVersion(uint32_t& version);

private:
    struct Pending {
        uint32_t dueMs;
        std::vector<uint8_t> bytes;
    };
    // Moves the chunks that are due into the receive queue.
    void arrive();
    std::optional<uint32_t> nextDueMs() const;

    Clock& clock_;
    std::deque<Reply> replies_;
    std::vector<Pending> pending_;
    std::deque<uint8_t> rx_;
    std::vector<std::vector<uint8_t>> writes_;
    bool unplugged_ = false;
    bool failQueueStatus_ = false;
    bool failEeRead_ = false;
    bool failEeProgram_ = false;
    bool failClose_ = false;
};

// A backend of scripted devices, listed in the order they were added.
class ScriptedBackend final : public Backend {
public:
    // The backend shares the device with the test, which keeps scripting and
    // inspecting it while the library holds it open.
    void add(DeviceInfo info, std::shared_ptr<ScriptedDevice> device);
    // Unplugs every device from the list (open handles stay usable).
    void clear() { entries_.clear(); }
    void failList(bool fail) { failList_ = fail; }
    void refuseOpen(bool refuse) { refuseOpen_ = refuse; }
    uint32_t openCount() const { return openCount_; }
    uint32_t listCount() const { return listCount_; }

    Status listDevices(std::vector<DeviceInfo>& devices) override;
    Status open(std::string_view serialNumber, std::unique_ptr<Device>& device) override;

private:
    struct Entry {
        DeviceInfo info;
        std::shared_ptr<ScriptedDevice> device;
    };
    std::vector<Entry> entries_;
    bool failList_ = false;
    bool refuseOpen_ = false;
    uint32_t openCount_ = 0;
    uint32_t listCount_ = 0;
};

} // namespace sparvel::usb
