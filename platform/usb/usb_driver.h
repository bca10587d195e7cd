#pragma once
// The driver as the controller library calls it, in the D2XX manner: build the
// device list, read one entry's details, open by serial number. The list is the
// backends' devices one after the other, in the order the backends were given.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/usb/usb_device.h"

namespace sparvel::usb {

class Driver {
public:
    Driver() = default;
    explicit Driver(std::vector<std::unique_ptr<Backend>> backends);

    void addBackend(std::unique_ptr<Backend> backend);

    // Builds the device list; count is left untouched on failure.
    Status createDeviceInfoList(uint32_t& count);
    // Details of entry index of the last list built.
    Status getDeviceInfoDetail(uint32_t index, DeviceInfo& info) const;
    // Opens a device by serial number, asking each backend in order.
    Status openEx(std::string_view serialNumber, std::unique_ptr<Device>& device);
    Status getLibraryVersion(uint32_t& version) const;

private:
    std::vector<std::unique_ptr<Backend>> backends_;
    std::vector<DeviceInfo> list_;
};

// The production driver: real FTDI devices (when libftdi1 finds a USB bus), then
// the boards of the default board folder.
std::unique_ptr<Driver> makeSystemDriver();

} // namespace sparvel::usb
