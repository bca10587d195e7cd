/*
 * Puts a new firmware image on the board's SD card and has the board reprogram itself from it. run
 * holds a board call and a USB-busy scope around runLocked, then collects the file manager's
 * messages and logs success. runLocked reads the card, finds or creates the Sparvel folder and
 * removes old images. It writes the image to a temporary file and then to the card, and asks the
 * board to reprogram. It then waits a fixed number of seconds and polls the version until the
 * version reports 0 or the checks run out. Last, it checks the stored configuration.
 */
#include "machine/firmware_update.h"

#include "platform/translation.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace sparvel {

namespace fs = std::filesystem;

std::string firmwareImageName(int32_t version) {
    char digits[16];
    // The version is zero-padded to at least four digits: version 7 gives "SparvelFW0007.rom". A
    // longer number is not cut.
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(version));
    return std::string("SparvelFW") + digits + ".rom";
}

namespace {

// A file counts as an old image if "SparvelFW" appears anywhere in its long name, matched
// case-sensitively, and its last extension is ".rom" in any case. Folders and nodes without an
// entry never count.
bool isOldImage(const SdNode& node) {
    if (!node.entry() || node.entry()->isFolder())
        return false;
    const std::string& name = node.entry()->lfn;
    if (name.find("SparvelFW") == std::string::npos)
        return false;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".ROM";
}

bool writeWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream state after close reflects any failure to open, write or close.
    return static_cast<bool>(out);
}

} // namespace

FirmwareUpdater::FirmwareUpdater(FirmwareUpdateContext context) : ctx_(std::move(context)) {}

std::vector<SdMessage> FirmwareUpdater::takeMessages() {
    return std::exchange(messages_, {});
}

bool FirmwareUpdater::RemoveOldFirmware(SdNode& folder) {
    // At most one image is removed per call, and the loop returns as soon as it tries. The result
    // is RemoveFile's own result.
    for (const auto& child : folder.children())
        if (isOldImage(*child))
            return ctx_.files.RemoveFile(*child);
    return false;
}

bool FirmwareUpdater::run() {
    ctx_.observer.status(_("Reading Disk structure"));
    bool ok = false;
    {
        BoardCall call(ctx_.state);
        UsbBusyScope busy(ctx_.controller);
        ok = runLocked();
    }
    for (SdMessage& m : ctx_.files.takeMessages())
        messages_.push_back(std::move(m));
    if (ok) {
        message(_("Firmware updated with success"));
        ctx_.log.LogFirmwareUpdateSuccess();
    }
    return ok;
}

bool FirmwareUpdater::runLocked() {
    SdFileManager& files = ctx_.files;
    if (!files.GetDiskDirStruct()) {
        message(_("SD disk is not present."), _("Error"));
        return false;
    }
    SdNode* folder = files.GetFolderNode("Sparvel", files.root());
    if (!folder)
        folder = files.CreateDirSD("Sparvel", files.root());
    if (!folder || !files.ChNodeDir(*folder)) {
        message(_("Failed to create directory."), _("Error"));
        return false;
    }
    // The loop repeats until no image is left or a removal fails.
    while (RemoveOldFirmware(*folder)) {
    }
    // An image that cannot be removed stays; the new one is written beside it.
    files.takeMessages();

    const std::string imageName = firmwareImageName();
    const fs::path tempFile = fs::path(ctx_.tempDir) / imageName;
    // The image goes to a local temporary file first, and WriteFileFast copies that file to the
    // card.
    if (!writeWholeFile(tempFile, ctx_.image)) {
        message(_("The file cannot be written: ") + tempFile.string());
        return false;
    }
    std::string longName = imageName, shortName;
    // The short name is derived against the folder's other entries.
    ConvertFilename(longName, shortName, folder->siblings());
    ctx_.observer.status(_("Writing firmware to SD disk"));
    // The board reprograms itself from what it finds on the card: with a
    // missing or cut image it must not be asked to.
    if (!files.ChNodeDir(*folder) || !files.WriteFileFast(*folder, tempFile, longName, shortName))
        return false;

    {
        BoardCall call(ctx_.state);
        if (!files.card().MVReprogramFirmware(call.info())) {
            message(_("A problem occurred while programming the firmware."));
            return false;
        }
    }

    ctx_.observer.status(_("Updating to new firmware. Please wait."));
    ctx_.observer.progressRange(kRestartWaitSeconds);
    ctx_.observer.progressPosition(0);
    // One progress step per second. processMessages keeps the window responsive while the board
    // restarts.
    for (int i = 1; i <= kRestartWaitSeconds; ++i) {
        ctx_.clock.sleepMs(1000);
        ctx_.observer.progressPosition(i);
        ctx_.observer.processMessages();
    }

    int32_t VerStatus = -1;
    std::string found;
    // VerStatus starts at -1, and a failed CheckVersion also counts as -1. Polling stops early
    // once the version reports 0.
    for (int i = 0; i < kVersionChecks && VerStatus != 0; ++i) {
        if (!ctx_.controller.CheckVersion(VerStatus, found))
            VerStatus = -1;
        ctx_.clock.sleepMs(1000);
        ctx_.observer.processMessages();
    }
    if (VerStatus != 0) {
        message(_("A problem occurred while programming the firmware."));
        ctx_.log.LogFirmwareUpdateFail();
        return false;
    }
    // A configuration that does not match is stored again. An exception here does not make the
    // update fail.
    try {
        if (!ctx_.controller.CheckConfig())
            ctx_.controller.StoreConfig(false);
    } catch (const std::exception& e) {
        // The firmware is in place; the configuration is checked again at the
        // next connection.
        message(e.what());
    }
    return true;
}

} // namespace sparvel
