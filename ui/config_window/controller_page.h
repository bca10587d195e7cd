#pragma once
// The controller page's decisions: the board's USB product id and what may be
// done with it, and the CAM job folder's name rule.

#include <cstdint>
#include <string>
#include <string_view>

namespace sparvel {

// Product ids of the board's USB chip.
inline constexpr uint16_t kOldDriverPid = 46728; // B688, the older driver arrangement
inline constexpr uint16_t kNewDriverPid = 24577; // 6001, the signed driver

// What the page shows (texts untranslated; the pid as 4 hexadecimal digits).
struct PidDisplay {
    bool connected = false;
    std::string pid;    // "B688"; empty when not connected
    std::string serial; // empty when not connected
    std::string hint;
    bool updateEnabled = false;
    bool revertEnabled = false;
};
PidDisplay ShowPID(bool connected, uint32_t usbPid, std::string_view serialNumber);

// The board's USB chip, bound by the lead to the controller library while
// holding the board (coCCom).
class UsbPidPort {
public:
    virtual ~UsbPidPort() = default;
    virtual bool connected() = 0;
    virtual uint32_t MVGetUSBPID() = 0;
    virtual std::string serialNumber() = 0;
    // True when the chip took the new id.
    virtual bool MVUpdatePID(uint16_t productId) = 0;
};

// The folder chosen for the CAM job exchange must be named "Vant3DJobs" (any
// case); `folder` is a full path, with or without a trailing separator.
bool isJobFolderName(std::string_view folder);

} // namespace sparvel
