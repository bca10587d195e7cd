#pragma once
// The firmware update of the board: the image the program carries is written
// to the temp folder and copied into the card's top-level folder "Sparvel"
// (older images there removed first), the board is asked to reprogram itself
// from it, the program waits for its restart and checks the version again.
//
// The update holds coCCom and the controller object's USBBusy for its whole
// run, and asks the operator nothing: its messages are collected and shown by
// the caller once the lock is released. Any step that fails makes the whole
// update fail; it is never reported as a success.

#include "machine/controller_com.h"
#include "machine/sd_file_manager.h"
#include "platform/clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

// The controller object's USBBusy for a stretch of card transfers, so that
// the polling thread leaves the board alone; cleared however the stretch ends.
class UsbBusyScope {
public:
    explicit UsbBusyScope(TControllerCom& c) : c_(c) { c_.setUSBBusy(true); }
    ~UsbBusyScope() { c_.setUSBBusy(false); }
    UsbBusyScope(const UsbBusyScope&) = delete;
    UsbBusyScope& operator=(const UsbBusyScope&) = delete;

private:
    TControllerCom& c_;
};

// "SparvelFW0049.rom": the name of the image the program carries.
std::string firmwareImageName(int32_t version = kRequiredFirmwareVersion);

// Sees the update's progress: the status text and the progress bar.
class FirmwareUpdateObserver {
public:
    virtual ~FirmwareUpdateObserver() = default;
    virtual void status(const std::string& text) = 0;
    virtual void progressRange(int maximum) = 0;
    virtual void progressPosition(int position) = 0;
    // Lets the main thread handle pending window messages during the waits.
    virtual void processMessages() {}
};

struct FirmwareUpdateContext {
    MachineState& state;
    TControllerCom& controller;
    SdFileManager& files;
    EventLog& log;
    Clock& clock;
    // The PC's temp folder, with its trailing separator.
    std::string tempDir;
    // The image, written unchanged.
    std::vector<uint8_t> image;
    FirmwareUpdateObserver& observer;
};

class FirmwareUpdater {
public:
    static constexpr int kRestartWaitSeconds = 26;
    static constexpr int kVersionChecks = 11;

    explicit FirmwareUpdater(FirmwareUpdateContext context);

    // Runs the update; true only when the board now reports the required version.
    bool run();
    // Messages for the operator, in order, once run() returned.
    std::vector<SdMessage> takeMessages();

private:
    bool runLocked();
    bool RemoveOldFirmware(SdNode& folder);
    void message(std::string text, std::string caption = {}) {
        messages_.push_back({std::move(text), std::move(caption)});
    }

    FirmwareUpdateContext ctx_;
    std::vector<SdMessage> messages_;
};

} // namespace sparvel
