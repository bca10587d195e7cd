#pragma once
// Real FTDI devices through libftdi1 and libusb. Every device of the FTDI vendor
// id is listed whatever its product id, since a board's product id can be
// rewritten in its chip's configuration memory.

#include "platform/usb/usb_device.h"

struct libusb_context;

namespace sparvel::usb {

class FtdiBackend final : public Backend {
public:
    FtdiBackend();
    ~FtdiBackend() override;
    FtdiBackend(const FtdiBackend&) = delete;
    FtdiBackend& operator=(const FtdiBackend&) = delete;

    // False when there is no USB bus to look at (the backend then lists nothing).
    bool usable() const { return usb_ != nullptr; }

    Status listDevices(std::vector<DeviceInfo>& devices) override;
    Status open(std::string_view serialNumber, std::unique_ptr<Device>& device) override;

private:
    libusb_context* usb_ = nullptr;
};

} // namespace sparvel::usb
