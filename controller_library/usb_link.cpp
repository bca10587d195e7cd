/*
 * Finds the board by scanning the driver's device list for a description holding kProductWord,
 * opens it by serial number with fixed link settings, and carries framed requests and answers over
 * it. A request is built in the one FrameWriter and written after stale input is drained. Its
 * answer is collected by polling the driver's queue and feeding the bytes to the one
 * FrameReceiver, and bytes read past a complete frame wait in pending_ for the next wait. Sending
 * and waiting do nothing until open has set connected_. The library shares one UsbLink, made
 * lazily by link() or replaced by installLink.
 */
#include "controller_library/usb_link.h"

#include <algorithm>
#include <cstring>

namespace morvane {

using sparvel::usb::DeviceInfo;
using sparvel::usb::Status;

UsbLink::UsbLink(std::unique_ptr<sparvel::usb::Driver> driver, sparvel::Clock& clock)
    : driver_(std::move(driver)), clock_(clock), readBuffer_(kReadBufferSize) {}

// Walks the device list in order and stops at the first description containing kProductWord. When
// none matches, serialNumber and deviceId are those of the last device examined and present stays
// false.
UsbLink::Found UsbLink::scan() {
    Found found;
    // A failed list call counts as no device at all, never as whatever count
    // the driver may have left behind.
    uint32_t count = 0;
    if (driver_->createDeviceInfoList(count) != Status::Ok)
        count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        DeviceInfo info;
        // A device whose details cannot be read is taken as a default-built entry, so the search
        // goes on with the next device.
        if (driver_->getDeviceInfoDetail(i, info) != Status::Ok)
            info = DeviceInfo{};
        // Each field is cut to its fixed size and then at the first NUL, so "AB\0\0" becomes "AB".
        // With no NUL, find gives npos and the whole cut field stays.
        std::string description = info.description.substr(0, sparvel::usb::kDescriptionSize);
        description = description.substr(0, description.find('\0'));
        std::string serial = info.serialNumber.substr(0, sparvel::usb::kSerialNumberSize);
        serial = serial.substr(0, serial.find('\0'));
        found.examined = true;
        found.serialNumber = serial;
        found.deviceId = info.id;
        if (description.find(kProductWord) != std::string::npos) {
            found.present = true;
            break;
        }
    }
    return found;
}

bool UsbLink::discover() {
    Found found = scan();
    // The open board's identity is what the link is using; a scan while it is
    // open reports presence but does not replace it.
    if (found.examined && !connected_) {
        serialNumber_ = found.serialNumber;
        deviceId_ = found.deviceId;
    }
    return found.present;
}

// Opening a link that is already open succeeds with nothing done. Otherwise the board must be
// found again, and the driver opens it by the serial just remembered, cut to kOpenSerialMax
// characters.
int32_t UsbLink::open() {
    if (connected_)
        return TC_OK;
    if (!discover())
        return TC_USB_CONTROLLER_NOT_PRESENT;
    std::unique_ptr<sparvel::usb::Device> device;
    if (driver_->openEx(serialNumber_.substr(0, kOpenSerialMax), device) != Status::Ok || !device)
        return TC_OPEN_FAIL;
    device_ = std::move(device);

    // The results of the settings are not checked: a board that refuses one
    // still answers, only more slowly.
    device_->setTimeouts(kDriverTimeoutMs, kDriverTimeoutMs);
    device_->setLatencyTimer(kLatencyTimerMs);
    device_->setUSBParameters(kUsbTransferSize, kUsbTransferSize);
    device_->setChars({ETX, true, 0, false});
    device_->setResetPipeRetryCount(kResetPipeRetryCount);
    // Each open puts the answer time-out back to RX_TIMEOUT, so a value set with
    // setAnswerTimeoutMs lasts only until the next open.
    answerTimeoutMs_ = RX_TIMEOUT;

    connected_ = true;
    device_->getDriverVersion(driverVersion_);
    driver_->getLibraryVersion(libraryVersion_);
    // Bytes carried from an earlier session must not be fed into the first answer of this one.
    pending_.clear();
    return TC_OK;
}

int32_t UsbLink::close() {
    if (!connected_)
        return TC_OK;
    // When the driver's close fails, device_ and connected_ stay as they were, so close can be
    // called again.
    if (device_->close() != Status::Ok)
        return TC_CLOSE_FAIL;
    device_.reset();
    connected_ = false;
    pending_.clear();
    return TC_OK;
}

bool UsbLink::usbCheck(sparvel::ShortString* serial, int32_t maxLength) {
    // While connected no scan is made, so the serial reported is the open board's.
    bool result = connected_ || discover();
    if (serial) {
        // maxLength is held to 0..255: 300 gives at most 255 characters, and a negative value
        // gives an empty string.
        size_t max = static_cast<size_t>(std::clamp<int32_t>(maxLength, 0, 255));
        *serial = sparvel::makeShortString(std::string_view(serialNumber_).substr(0, max));
    }
    return result;
}

uint32_t UsbLink::usbPid() const {
    // An id remembered from a scan is not reported unless the link is open.
    return connected_ ? deviceId_ : 0;
}

// Reads the whole EEPROM image, changes only the product id and programs the image back; a closed
// link or any failing step gives false.
bool UsbLink::updatePid(uint16_t productId) {
    if (!connected_)
        return false;
    sparvel::usb::EepromData data; // signature words and structure version 2
    if (device_->eeRead(data) != Status::Ok)
        return false;
    data.productId = productId;
    return device_->eeProgram(data) == Status::Ok;
}

// Always true; the carried bytes are dropped even when no link is open.
bool UsbLink::purge() {
    if (connected_) {
        device_->purge(sparvel::usb::kPurgeRx);
        device_->purge(sparvel::usb::kPurgeTx);
    }
    pending_.clear();
    return true;
}

// There is one shared writer, so a request must be sent before the next one is begun.
FrameWriter& UsbLink::beginRequest(uint8_t code) {
    request_.begin(code);
    return request_;
}

// Reads and throws away what the driver holds, at most readBuffer_.size() bytes a round for 16
// rounds (1 MiB with the 64 KiB buffer). It ends early at a queue error, an empty queue or a read
// that gets nothing.
void UsbLink::drainStale() {
    pending_.clear();
    // Bounded: a board that never stops talking must not hold the request back.
    for (int round = 0; round < 16; ++round) {
        uint32_t waiting = 0;
        if (device_->getQueueStatus(waiting) != Status::Ok || waiting == 0)
            return;
        uint32_t got = 0;
        auto n = static_cast<uint32_t>(std::min<size_t>(waiting, readBuffer_.size()));
        if (device_->read(readBuffer_.data(), n, got) != Status::Ok || got == 0)
            return;
    }
}

bool UsbLink::sendRequest() {
    // A frame the writer cannot finish, or one larger than kRequestBufferSize, is never written. A
    // partial write counts as failure: a 10-byte frame of which the driver takes 8 gives false.
    if (!connected_ || !request_.finish())
        return false;
    auto bytes = request_.bytes();
    if (bytes.size() > kRequestBufferSize)
        return false;
    drainStale();
    uint32_t written = 0;
    Status s = device_->write(bytes.data(), static_cast<uint32_t>(bytes.size()), written);
    return s == Status::Ok && written == bytes.size();
}

// Unlike sendRequest, nothing is drained first, so bytes waiting from the board stay for the next
// wait.
bool UsbLink::writeRaw(std::span<const uint8_t> bytes) {
    if (!connected_ || bytes.size() > kRequestBufferSize)
        return false;
    uint32_t written = 0;
    Status s = device_->write(bytes.data(), static_cast<uint32_t>(bytes.size()), written);
    return s == Status::Ok && written == bytes.size();
}

void UsbLink::setDriverTimeouts(uint32_t readMs, uint32_t writeMs) {
    // No effect while closed; the next open sets both back to kDriverTimeoutMs.
    if (connected_)
        device_->setTimeouts(readMs, writeMs);
}

void UsbLink::startWait() {
    receiver_.reset();
    receiver_.clearFrameComplete();
}

// receiver_.feed reports how many bytes it took, and if a frame completed inside this chunk the
// rest is appended to pending_. Example: 30 bytes read with the frame ending at byte 20 leaves 10
// bytes pending.
void UsbLink::feed(std::span<const uint8_t> bytes) {
    size_t used = receiver_.feed(bytes);
    if (receiver_.frameComplete() && used < bytes.size())
        pending_.insert(pending_.end(), bytes.begin() + static_cast<std::ptrdiff_t>(used),
                        bytes.end());
}

bool UsbLink::waitAnswer() {
    // The clock is read before any work, so time spent on carried bytes counts toward the
    // time-out. A time-out of 0 (no open yet) never waits.
    uint32_t start = clock_.tickCountMs();
    startWait();
    if (answerTimeoutMs_ == 0 || !connected_)
        return false;
    if (!pending_.empty()) {
        std::vector<uint8_t> carried;
        // Swapping empties pending_ before the feed, so feed can store a fresh remainder there.
        carried.swap(pending_);
        feed(carried);
        if (receiver_.frameComplete())
            return true;
    }
    uint32_t elapsed = 0;
    do {
        // elapsed is measured at the top of each pass, before the queue check, so the queue is
        // checked at least once. With 2 ms sleeps a 100 ms time-out gives about 50 checks.
        elapsed = sparvel::elapsedMs(start, clock_.tickCountMs());
        uint32_t waiting = 0;
        if (device_->getQueueStatus(waiting) != Status::Ok)
            return false;
        if (waiting > 0) {
            uint32_t got = 0;
            auto n = static_cast<uint32_t>(std::min<size_t>(waiting, readBuffer_.size()));
            // The read's status is not looked at; only the count it delivered is fed.
            device_->read(readBuffer_.data(), n, got);
            feed(std::span<const uint8_t>(readBuffer_.data(), got));
            if (receiver_.frameComplete())
                return true;
        }
        clock_.sleepMs(kAnswerPollMs);
    } while (elapsed < answerTimeoutMs_);
    return false;
}

bool UsbLink::waitByteCount(uint32_t n) {
    uint32_t start = clock_.tickCountMs();
    startWait();
    if (answerTimeoutMs_ == 0 || !connected_)
        return false;
    // Signed so that carried bytes beyond n make it negative instead of wrapping: n of 100 with
    // 120 carried gives -20 and no read at all.
    int64_t left = n;
    if (!pending_.empty()) {
        std::vector<uint8_t> carried;
        carried.swap(pending_);
        left -= static_cast<int64_t>(carried.size());
        feed(carried);
        if (receiver_.frameComplete())
            return true;
    }
    uint32_t elapsed = 0;
    while (left > 0 && !receiver_.frameComplete() && elapsed < answerTimeoutMs_) {
        elapsed = sparvel::elapsedMs(start, clock_.tickCountMs());
        uint32_t got = 0;
        // Never asks for more than is still expected or than the buffer holds.
        auto want = static_cast<uint32_t>(std::min<int64_t>(left, readBuffer_.size()));
        device_->read(readBuffer_.data(), want, got);
        // A read that brings nothing (a failing device, or a read time-out of
        // 0) must not turn this into a busy loop that never sees time pass.
        if (got == 0)
            clock_.sleepMs(kAnswerPollMs);
        feed(std::span<const uint8_t>(readBuffer_.data(), got));
        left -= got;
    }
    return receiver_.frameComplete();
}

namespace {

// A function-local static, made on first call, holds the library's one link.
std::unique_ptr<UsbLink>& linkSlot() {
    static std::unique_ptr<UsbLink> slot;
    return slot;
}

} // namespace

UsbLink& link() {
    auto& slot = linkSlot();
    if (!slot)
        slot = std::make_unique<UsbLink>(sparvel::usb::makeSystemDriver(), sparvel::realClock());
    return *slot;
}

void installLink(std::unique_ptr<sparvel::usb::Driver> driver, sparvel::Clock& clock) {
    // The old link, if any, is destroyed here together with its device.
    linkSlot() = std::make_unique<UsbLink>(std::move(driver), clock);
}

} // namespace morvane
