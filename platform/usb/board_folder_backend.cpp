#include "platform/usb/board_folder_backend.h"

#include "platform/usb/board_folder.h"
#include "platform/usb/board_socket_device.h"

namespace sparvel::usb {

namespace {
// The chip type reported for a simulated board (an FT232R).
constexpr uint32_t kSimulatedChipType = 5;
} // namespace

BoardFolderBackend::BoardFolderBackend(std::optional<std::filesystem::path> folder)
    : folder_(std::move(folder)) {}

std::filesystem::path BoardFolderBackend::folder() const {
    return folder_ ? *folder_ : defaultBoardFolder();
}

Status BoardFolderBackend::listDevices(std::vector<DeviceInfo>& devices) {
    devices.clear();
    for (const auto& board : listBoards(folder())) {
        DeviceInfo info;
        info.type = kSimulatedChipType;
        info.id = (static_cast<uint32_t>(board.vendorId) << 16) | board.productId;
        info.location = board.location;
        info.serialNumber = board.serialNumber.substr(0, kSerialNumberSize);
        info.description = board.description.substr(0, kDescriptionSize);
        devices.push_back(std::move(info));
    }
    return Status::Ok;
}

Status BoardFolderBackend::open(std::string_view serialNumber, std::unique_ptr<Device>& device) {
    // No plug check here: the open's own connection tells a dead socket, and a
    // check just before it would only race it for the board's one link.
    for (const auto& board : listBoards(folder(), false)) {
        // The list shows serial numbers cut to the driver's field; match as shown.
        if (board.serialNumber.substr(0, kSerialNumberSize) == serialNumber)
            return BoardSocketDevice::open(folder(), board.serialNumber, device);
    }
    return Status::DeviceNotFound;
}

} // namespace sparvel::usb
