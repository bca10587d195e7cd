/*
 * Drives the controller for the configuration port: storeIfDifferent needs a connected board and
 * keeps a BoardCall guard on the machine state for its whole run. It stores only the copies that
 * differ; readInputs refreshes the inputs, then copies them from the status record.
 */
#include "board_config_port.h"

#include "machine/controller_com.h"
#include "machine/machine_state.h"

namespace sparvel {

BoardStore ControllerBoardConfig::storeIfDifferent(bool onFlash) {
    if (state_.CommStatus.load() != TSparvelComm::ccConnected) {
        return BoardStore::NotConnected;
    }
    BoardCall hold(state_);
    BoardStore result = BoardStore::Unchanged;
    if (!com_.CheckConfig()) {
        if (!com_.StoreConfig(false)) {
            return BoardStore::Refused;
        }
        result = BoardStore::Stored;
    }
    // The flash is compared only when asked. Either failed store returns Refused at once, even
    // after the other store succeeded.
    if (onFlash && !com_.ConfigMatch()) {
        if (!com_.StoreConfig(true)) {
            return BoardStore::Refused;
        }
        result = BoardStore::Stored;
    }
    return result;
}

BoardInputs ControllerBoardConfig::readInputs() {
    com_.ReadInputs();
    const MVCInfo info = state_.CInfo();
    return {info.inbits,
            info.homebits,
            info.ctrlbits,
            {info.ADReg0, info.ADReg1, info.ADReg2, info.ADReg3},
            state_.CommStatus == TSparvelComm::ccConnected};
}

} // namespace sparvel
