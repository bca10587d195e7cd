/*
 * Answers the connection handler: CheckVersion asks the board's firmware version over the
 * controller link and, when it differs, logs it and runs an update, either the injected one or the
 * update window; CheckConfiguration stores the configuration when the board's does not match.
 */
#include "ui/main_window/connection_adapter.h"

#include "machine/controller_com.h"
#include "machine/event_log.h"
#include "ui/panel/message_bar.h"
#include "ui/sd/firmware_update_dialog.h"

namespace sparvel {

bool ConnectionAdapter::CheckVersion() {
    int32_t VerStatus = 0;
    std::string foundver;
    // A failed query or a zero status counts as a match: the connection goes on with no update.
    if (!com_.CheckVersion(VerStatus, foundver) || VerStatus == 0)
        return true;
    log_.LogNewVersionFound(foundver);
    // The update window logs its own outcome.
    if (update_)
        return update_(foundver, std::string("0.049"));
    return updateWindow_.runUpdate(foundver, "0.049");
}

void ConnectionAdapter::CheckConfiguration() {
    try {
        if (!com_.CheckConfig())
            com_.StoreConfig(false);
    } catch (const std::exception& e) {
        messages_.showError(QString::fromStdString(e.what()));
    }
}

void ConnectionAdapter::clearHomeStatus() {
    session_.HomeStatus.set({});
}

} // namespace sparvel
