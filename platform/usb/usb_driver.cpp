/*
 * Merges the backends' device lists into one D2XX-style list, and opens a device by asking each
 * backend in turn. createDeviceInfoList replaces the stored list that getDeviceInfoDetail indexes,
 * so details come from the last successful build. openEx does not consult that list.
 */
#include "platform/usb/usb_driver.h"

namespace sparvel::usb {

Driver::Driver(std::vector<std::unique_ptr<Backend>> backends) : backends_(std::move(backends)) {}

void Driver::addBackend(std::unique_ptr<Backend> backend) {
    backends_.push_back(std::move(backend));
}

Status Driver::createDeviceInfoList(uint32_t& count) {
    std::vector<DeviceInfo> all;
    // With no backends the build succeeds with an empty list; otherwise at least one backend must
    // list successfully.
    bool anyOk = backends_.empty();
    for (auto& backend : backends_) {
        std::vector<DeviceInfo> some;
        // One failing source (no USB bus, no board folder) hides only its devices.
        if (backend->listDevices(some) == Status::Ok) {
            anyOk = true;
            for (auto& d : some)
                all.push_back(std::move(d));
        }
    }
    if (!anyOk)
        return Status::OtherError;
    // Only a successful build replaces the stored list, so a failed one leaves the previous
    // entries readable.
    list_ = std::move(all);
    count = static_cast<uint32_t>(list_.size());
    return Status::Ok;
}

Status Driver::getDeviceInfoDetail(uint32_t index, DeviceInfo& info) const {
    if (index >= list_.size())
        return Status::DeviceNotFound;
    info = list_[index];
    return Status::Ok;
}

Status Driver::openEx(std::string_view serialNumber, std::unique_ptr<Device>& device) {
    Status last = Status::DeviceNotFound;
    for (auto& backend : backends_) {
        Status s = backend->open(serialNumber, device);
        if (s == Status::Ok)
            return s;
        // A backend that has the device but cannot open it outranks later DeviceNotFound answers,
        // so the caller learns the device exists; with several such failures the last one's status
        // wins.
        if (s != Status::DeviceNotFound)
            last = s;
    }
    return last;
}

Status Driver::getLibraryVersion(uint32_t& version) const {
    version = kUsbLibraryVersion;
    return Status::Ok;
}

} // namespace sparvel::usb
