#pragma once
// What the controller library needs of a D2XX-style USB driver: a device list
// with description and serial number, open by serial number, and per open
// device read, write, queue status, purge, time-outs, latency timer, transfer
// sizes, event and error characters, reset-pipe retry count, versions and the
// chip's configuration memory. Backends (real FTDI devices, the board folder,
// scripted devices for tests) implement Backend and Device.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sparvel::usb {

// Driver status, numbered as the D2XX driver numbers it.
enum class Status : uint32_t {
    Ok = 0,
    InvalidHandle = 1,
    DeviceNotFound = 2,
    DeviceNotOpened = 3,
    IoError = 4,
    InsufficientResources = 5,
    InvalidParameter = 6,
    InvalidBaudRate = 7,
    DeviceNotOpenedForErase = 8,
    DeviceNotOpenedForWrite = 9,
    FailedToWriteDevice = 10,
    EepromReadFailed = 11,
    EepromWriteFailed = 12,
    EepromEraseFailed = 13,
    EepromNotPresent = 14,
    EepromNotProgrammed = 15,
    InvalidArgs = 16,
    NotSupported = 17,
    OtherError = 18,
};

// Purge masks.
inline constexpr uint32_t kPurgeRx = 1;
inline constexpr uint32_t kPurgeTx = 2;

// Version of this library and of its stand-in drivers, in the D2XX form 0x00MMmmpp.
inline constexpr uint32_t kUsbLibraryVersion = 0x00010000;

// Device flags of the list.
inline constexpr uint32_t kFlagOpened = 1;

// Sizes of the detail fields a D2XX device list hands out.
inline constexpr size_t kSerialNumberSize = 16;
inline constexpr size_t kDescriptionSize = 64;

// One entry of the device list.
struct DeviceInfo {
    uint32_t flags = 0;
    uint32_t type = 0;
    uint32_t id = 0; // vendor id in the high half, product id in the low half
    uint32_t location = 0;
    std::string serialNumber; // at most kSerialNumberSize characters
    std::string description;  // at most kDescriptionSize characters
};

// The chip's configuration memory as a programming record sees it.
struct EepromData {
    // Signature words and structure version of the programming record.
    uint32_t signature1 = 0x00000000;
    uint32_t signature2 = 0xFFFFFFFF;
    uint32_t version = 2;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string manufacturer;
    std::string manufacturerId;
    std::string description;
    std::string serialNumber;
};

// Event and error characters as FT_SetChars takes them.
struct SpecialChars {
    uint8_t eventChar = 0;
    bool eventEnabled = false;
    uint8_t errorChar = 0;
    bool errorEnabled = false;
};

// One open device. Destroying it closes it.
class Device {
public:
    virtual ~Device() = default;

    // Closes the link; after success every other call fails.
    virtual Status close() = 0;
    // Reads up to size bytes, waiting at most the read time-out for all of them.
    virtual Status read(uint8_t* buffer, uint32_t size, uint32_t& bytesRead) = 0;
    // Writes size bytes, waiting at most the write time-out.
    virtual Status write(const uint8_t* data, uint32_t size, uint32_t& bytesWritten) = 0;
    // Bytes received and not yet read.
    virtual Status getQueueStatus(uint32_t& bytesWaiting) = 0;
    virtual Status setTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs) = 0;
    virtual Status setLatencyTimer(uint8_t ms) = 0;
    virtual Status setUSBParameters(uint32_t inTransferSize, uint32_t outTransferSize) = 0;
    virtual Status setChars(const SpecialChars& chars) = 0;
    virtual Status setResetPipeRetryCount(uint32_t count) = 0;
    virtual Status purge(uint32_t mask) = 0;
    virtual Status eeRead(EepromData& data) = 0;
    virtual Status eeProgram(const EepromData& data) = 0;
    virtual Status getDriverVersion(uint32_t& version) = 0;
};

// One source of devices.
class Backend {
public:
    virtual ~Backend() = default;
    // The devices this backend sees now, in its order.
    virtual Status listDevices(std::vector<DeviceInfo>& devices) = 0;
    // Opens the device with this serial number. DeviceNotFound when this backend
    // has no such device; DeviceNotOpened when it has but cannot open it.
    virtual Status open(std::string_view serialNumber, std::unique_ptr<Device>& device) = 0;
};

} // namespace sparvel::usb
