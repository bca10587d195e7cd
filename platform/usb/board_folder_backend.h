#pragma once
// Simulated boards: every board in the board folder is one device, its socket
// carrying the link's bytes both ways.

#include <filesystem>
#include <optional>

#include "platform/usb/usb_device.h"

namespace sparvel::usb {

class BoardFolderBackend final : public Backend {
public:
    // Without a folder the default board folder is looked up at every call, so
    // an environment set after start-up is honoured.
    explicit BoardFolderBackend(std::optional<std::filesystem::path> folder = std::nullopt);

    Status listDevices(std::vector<DeviceInfo>& devices) override;
    Status open(std::string_view serialNumber, std::unique_ptr<Device>& device) override;

private:
    std::filesystem::path folder() const;
    std::optional<std::filesystem::path> folder_;
};

} // namespace sparvel::usb
