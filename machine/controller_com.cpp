// The controller object's connection, firmware version and configuration block.

#include "machine/controller_com.h"

#include "machine/config_block.h"

#include <optional>

namespace sparvel {

TControllerCom::TControllerCom(ControllerComContext context)
    : state_(context.state), config_(context.config), board_(context.board), host_(context.host),
      log_(context.log), clock_(context.clock), maintenance_(context.maintenance) {}

bool TControllerCom::CheckUSB() {
    BoardCall call(state_);
    return board_.MVUSBCheck(&call->SerialNumber, 255);
}

bool TControllerCom::OpenUSB() {
    BoardCall call(state_);
    return board_.MVOpenUSB() == TC_OK;
}

bool TControllerCom::IsUSBAttached() {
    BoardCall call(state_);
    return board_.MVGetUSBController();
}

void TControllerCom::CloseUSB() {
    {
        BoardCall call(state_);
        board_.MVCloseUSB();
    }
    FUSBBusy = false;
}

bool TControllerCom::ConnectBoard() {
    BoardCall call(state_);
    if (!CheckUSB())
        return false;
    // A board that is listed but cannot be opened is not connected: nothing
    // would answer the version and configuration checks that follow.
    bool opened = OpenUSB();
    state_.USBConnected = opened;
    return opened;
}

bool TControllerCom::DropDetachedBoard() {
    BoardCall call(state_);
    if (!state_.USBConnected || IsUSBAttached())
        return false;
    state_.USBConnected = false;
    CloseUSB();
    return true;
}

namespace {

// The four version characters as a decimal number; nullopt unless all four are
// digits.
std::optional<int32_t> versionNumber(char c1, char c2, char c3, char c4) {
    int32_t value = 0;
    for (char c : {c1, c2, c3, c4}) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool TControllerCom::CheckVersion(int32_t& VerStatus, std::string& foundver) {
    VerStatus = 0;
    if (!connected())
        return false;
    VerStatus = -1;
    bool answered;
    {
        BoardCall call(state_);
        answered = board_.MVGetVersion(&cv1, &cv2, &cv3, &cv4, call.info());
    }
    if (!answered) {
        clock_.sleepMs(200);
        BoardCall call(state_);
        answered = board_.MVGetVersion(&cv1, &cv2, &cv3, &cv4, call.info());
    }
    foundver = std::string{cv1, '.', cv2, cv3, cv4};
    FirmwareVersion_.set(foundver);
    if (!answered)
        return false;
    // Characters that are not digits cannot be the required version: they
    // count as an older one, so the caller offers the update.
    auto version = versionNumber(cv1, cv2, cv3, cv4);
    if (!version || *version < kRequiredFirmwareVersion)
        VerStatus = -1;
    else if (*version == kRequiredFirmwareVersion)
        VerStatus = 0;
    else
        VerStatus = 1;
    return true;
}

std::string TControllerCom::FirmwareVersion() const {
    return FirmwareVersion_.get();
}

bool TControllerCom::CheckConfig() {
    if (!connected() || state_.SettingsUnconfirmed)
        return false;
    TConfigData block = BuildConfigData(*config(), state_.HomeDelayValue);
    state_.ConfigData.set(block);
    TConfigData boardBlock{};
    bool read;
    {
        BoardCall call(state_);
        read = board_.MVReadConfig(&boardBlock, call.info());
    }
    // A copy that could not be read counts as different, so the caller stores
    // the block rather than trusting bytes the board never sent.
    const bool same = read && sameConfigBlock(block, boardBlock);
    if (same)
        state_.BoardConfigured = true;
    return same;
}

bool TControllerCom::StoreConfig(bool OnFlash) {
    if (!connected() || state_.SettingsUnconfirmed)
        return false;
    TConfigData block = BuildConfigData(*config(), state_.HomeDelayValue);
    state_.ConfigData.set(block);
    bool stored;
    {
        BoardCall call(state_);
        stored = board_.MVStoreConfig(block, OnFlash, call.info());
    }
    if (stored) {
        state_.BoardConfigured = true;
        log_.LogConfigSaved();
    }
    return stored;
}

bool TControllerCom::ConfigMatch() {
    if (!connected())
        return false;
    MVBoolean match = 0;
    BoardCall call(state_);
    bool answered = board_.MVConfigMatch(&match, call.info());
    return answered && match != 0;
}

} // namespace sparvel
