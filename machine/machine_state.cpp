#include "machine/machine_state.h"

namespace sparvel {

MVCInfo MachineState::CInfo() const {
    // The holder of coCCom is the only writer of the working record, so it may
    // read it directly and sees the answer of a call still in progress.
    if (coCCom.OwningThread() == std::this_thread::get_id())
        return workingInfo_;
    std::lock_guard lock(publishedMutex_);
    return publishedInfo_;
}

void MachineState::setCInfo(const MVCInfo& info) {
    BoardCall call(*this);
    *call = info;
}

BoardCall::BoardCall(MachineState& state) : state_(state) {
    state_.coCCom.Enter();
}

BoardCall::~BoardCall() {
    {
        std::lock_guard lock(state_.publishedMutex_);
        state_.publishedInfo_ = state_.workingInfo_;
    }
    state_.coCCom.Leave();
}

MachineState& machineState() {
    static MachineState state;
    return state;
}

} // namespace sparvel
