/*
 * Turns the board's USB connection state into what the controller page shows and which buttons it
 * enables, and checks the last part of a chosen job folder's path against one fixed name.
 */
#include "controller_page.h"

#include "platform/translation.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sparvel {

PidDisplay ShowPID(bool connected, uint32_t usbPid, std::string_view serialNumber) {
    PidDisplay d;
    if (!connected) {
        d.hint = "";
        return d;
    }
    // Only the low 16 bits count, and they are printed as four uppercase hex digits, e.g. 46728
    // gives "B688".
    const uint16_t pid = static_cast<uint16_t>(usbPid & 0xFFFF);
    char text[8];
    std::snprintf(text, sizeof text, "%04X", pid);
    d.connected = true;
    d.pid = text;
    d.serial = std::string(serialNumber);
    // Only the old id offers the update; any other id, the new one included, offers revert
    // instead.
    if (pid == kOldDriverPid) {
        d.hint = N_("Press update to prepare for new digitally signed Driver");
        d.updateEnabled = true;
    } else {
        d.hint = N_("No update required");
        d.revertEnabled = true;
    }
    return d;
}

bool isJobFolderName(std::string_view folder) {
    // Trailing separators are stripped first, so a path ending in "Vant3DJobs\" still yields its
    // last part; uppercasing makes "vant3djobs" match too.
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.remove_suffix(1);
    }
    const size_t slash = folder.find_last_of("/\\");
    std::string name(slash == std::string_view::npos ? folder : folder.substr(slash + 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == "VANT3DJOBS";
}

} // namespace sparvel
