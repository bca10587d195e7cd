/*
 * Simulates a device for tests. A write records the bytes it takes and turns the next scripted
 * Reply into chunks timed from the clock's tick count. arrive moves chunks that have fallen due
 * into the receive queue that read, getQueueStatus and purge use. The unplug and fail flags make
 * the matching calls fail, but the setters still record their values. ScriptedBackend hands out
 * ScriptedHandle wrappers that forward every call to the shared device.
 */
#include "platform/usb/scripted_device.h"

#include <algorithm>

namespace sparvel::usb {

void ScriptedDevice::answer(std::vector<uint8_t> bytes, uint32_t delayMs) {
    Reply r;
    r.chunks.push_back({delayMs, std::move(bytes)});
    replies_.push_back(std::move(r));
}

// Unlike a reply, the due time is fixed here from the current tick, not from a later write.
void ScriptedDevice::deliver(std::vector<uint8_t> bytes, uint32_t delayMs) {
    pending_.push_back({clock_.tickCountMs() + delayMs, std::move(bytes)});
}

// Joins the writes in order; each one holds only the bytes that write took.
std::vector<uint8_t> ScriptedDevice::allWritten() const {
    std::vector<uint8_t> all;
    for (const auto& w : writes_)
        all.insert(all.end(), w.begin(), w.end());
    return all;
}

void ScriptedDevice::arrive() {
    uint32_t now = clock_.tickCountMs();
    // Chunks arrive in the order they fall due, ties in the order scripted.
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.dueMs < b.dueMs; });
    auto it = pending_.begin();
    // Tick counts may wrap, so a chunk is due when the signed difference is not negative: with now
    // 5 and due 0xFFFFFFFE the difference is 7, so the chunk is due.
    for (; it != pending_.end() && static_cast<int32_t>(now - it->dueMs) >= 0; ++it)
        rx_.insert(rx_.end(), it->bytes.begin(), it->bytes.end());
    pending_.erase(pending_.begin(), it);
}

// Returns the earliest pending due time, compared by signed difference for the same wrap, or
// nothing when no chunk is pending.
std::optional<uint32_t> ScriptedDevice::nextDueMs() const {
    std::optional<uint32_t> due;
    for (const auto& p : pending_)
        if (!due || static_cast<int32_t>(p.dueMs - *due) < 0)
            due = p.dueMs;
    return due;
}

// An unplug wins over failClose, and closed is set only on success; open clears it again.
Status ScriptedDevice::close() {
    if (unplugged_)
        return Status::IoError;
    if (failClose_)
        return Status::OtherError;
    closed = true;
    return Status::Ok;
}

// Waits the way the chip does: returns Ok with whatever arrived by the read timeout, even an empty
// read, and returns IoError only when unplugged.
Status ScriptedDevice::read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) {
    bytesRead = 0;
    ++readCalls;
    if (unplugged_)
        return Status::IoError;
    uint32_t start = clock_.tickCountMs();
    for (;;) {
        arrive();
        while (bytesRead < size && !rx_.empty()) {
            buffer[bytesRead++] = rx_.front();
            rx_.pop_front();
        }
        if (bytesRead == size)
            return Status::Ok;
        // Wait on the test's clock as the chip waits for its read time-out.
        uint32_t waited = clock_.tickCountMs() - start;
        if (waited >= readTimeoutMs)
            return Status::Ok;
        // Sleeps until the timeout or the next chunk, whichever comes first: with a 500 ms timeout
        // and a chunk due in 120 ms it sleeps 120 ms, then at most the remaining 380 ms.
        uint32_t step = readTimeoutMs - waited;
        if (auto due = nextDueMs()) {
            uint32_t untilDue = *due - clock_.tickCountMs();
            // A chunk that is already due is taken on the next round without sleeping.
            if (static_cast<int32_t>(untilDue) <= 0)
                continue;
            step = std::min(step, untilDue);
        }
        clock_.sleepMs(step);
    }
}

Status ScriptedDevice::write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) {
    bytesWritten = 0;
    if (unplugged_)
        return Status::IoError;
    // With no reply scripted, the default Reply takes the whole write and answers nothing.
    Reply r;
    if (!replies_.empty()) {
        r = std::move(replies_.front());
        replies_.pop_front();
    }
    uint32_t taken = r.acceptBytes ? std::min(*r.acceptBytes, size) : size;
    writes_.emplace_back(data, data + taken);
    bytesWritten = taken;
    uint32_t now = clock_.tickCountMs();
    // Each chunk is timed from this write, not from when the reply was scripted.
    for (auto& c : r.chunks)
        pending_.push_back({now + c.delayMs, std::move(c.bytes)});
    return Status::Ok;
}

Status ScriptedDevice::getQueueStatus(uint32_t& bytesWaiting) {
    ++queueStatusCalls;
    if (unplugged_ || failQueueStatus_)
        return Status::IoError;
    // Chunks due by now count as waiting, like bytes the chip already holds.
    arrive();
    bytesWaiting = static_cast<uint32_t>(rx_.size());
    return Status::Ok;
}

Status ScriptedDevice::setTimeouts(uint32_t readMs, uint32_t writeMs) {
    ++settingCalls;
    readTimeoutMs = readMs;
    writeTimeoutMs = writeMs;
    return unplugged_ ? Status::IoError : Status::Ok;
}

Status ScriptedDevice::setLatencyTimer(uint8_t ms) {
    ++settingCalls;
    latencyMs = ms;
    return unplugged_ ? Status::IoError : Status::Ok;
}

Status ScriptedDevice::setUSBParameters(uint32_t in, uint32_t out) {
    ++settingCalls;
    inTransferSize = in;
    outTransferSize = out;
    return unplugged_ ? Status::IoError : Status::Ok;
}

Status ScriptedDevice::setChars(const SpecialChars& c) {
    ++settingCalls;
    chars = c;
    return unplugged_ ? Status::IoError : Status::Ok;
}

Status ScriptedDevice::setResetPipeRetryCount(uint32_t count) {
    ++settingCalls;
    resetPipeRetryCount = count;
    return unplugged_ ? Status::IoError : Status::Ok;
}

Status ScriptedDevice::purge(uint32_t mask) {
    purges.push_back(mask);
    if (unplugged_)
        return Status::IoError;
    if (mask & kPurgeRx) {
        // Chunks already due are dropped with the rest; chunks due later still arrive.
        arrive();
        rx_.clear();
    }
    return Status::Ok;
}

Status ScriptedDevice::eeRead(EepromData& data) {
    if (unplugged_ || failEeRead_)
        return Status::EepromReadFailed;
    data = eeprom;
    return Status::Ok;
}

Status ScriptedDevice::eeProgram(const EepromData& data) {
    if (unplugged_ || failEeProgram_)
        return Status::EepromWriteFailed;
    eeprom = data;
    return Status::Ok;
}

Status ScriptedDevice::getDriverVersion(uint32_t& version) {
    version = kUsbLibraryVersion;
    return unplugged_ ? Status::IoError : Status::Ok;
}

namespace {

// The handle the library owns; the device itself stays shared with the test.
class ScriptedHandle final : public Device {
public:
    explicit ScriptedHandle(std::shared_ptr<ScriptedDevice> d) : d_(std::move(d)) {}
    Status close() override { return d_->close(); }
    Status read(uint8_t* b, uint32_t n, uint32_t& got) override { return d_->read(b, n, got); }
    Status write(const uint8_t* b, uint32_t n, uint32_t& put) override {
        return d_->write(b, n, put);
    }
    Status getQueueStatus(uint32_t& n) override { return d_->getQueueStatus(n); }
    Status setTimeouts(uint32_t r, uint32_t w) override { return d_->setTimeouts(r, w); }
    Status setLatencyTimer(uint8_t ms) override { return d_->setLatencyTimer(ms); }
    Status setUSBParameters(uint32_t i, uint32_t o) override { return d_->setUSBParameters(i, o); }
    Status setChars(const SpecialChars& c) override { return d_->setChars(c); }
    Status setResetPipeRetryCount(uint32_t c) override { return d_->setResetPipeRetryCount(c); }
    Status purge(uint32_t m) override { return d_->purge(m); }
    Status eeRead(EepromData& e) override { return d_->eeRead(e); }
    Status eeProgram(const EepromData& e) override { return d_->eeProgram(e); }
    Status getDriverVersion(uint32_t& v) override { return d_->getDriverVersion(v); }

private:
    std::shared_ptr<ScriptedDevice> d_;
};

} // namespace

void ScriptedBackend::add(DeviceInfo info, std::shared_ptr<ScriptedDevice> device) {
    entries_.push_back({std::move(info), std::move(device)});
}

// Every call is counted, failing ones included, and a failure leaves the list empty.
Status ScriptedBackend::listDevices(std::vector<DeviceInfo>& devices) {
    ++listCount_;
    devices.clear();
    if (failList_)
        return Status::IoError;
    for (const auto& e : entries_)
        devices.push_back(e.info);
    return Status::Ok;
}

Status ScriptedBackend::open(std::string_view serialNumber, std::unique_ptr<Device>& device) {
    for (const auto& e : entries_) {
        if (e.info.serialNumber != serialNumber)
            continue;
        // Refusal applies only to a serial number the backend knows; an unknown one still gives
        // DeviceNotFound.
        if (refuseOpen_)
            return Status::DeviceNotOpened;
        ++openCount_;
        // Reopening the same shared device clears the closed flag that a previous handle's close
        // set.
        e.device->closed = false;
        device = std::make_unique<ScriptedHandle>(e.device);
        return Status::Ok;
    }
    return Status::DeviceNotFound;
}

} // namespace sparvel::usb
