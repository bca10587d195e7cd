// The records the run thread has sent: their queue, the program progress and
// the retirement of the records the board has executed.

#include "machine/controller_com.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace sparvel {

void TControllerCom::AddCMD(const TSparvelCommand& cmd) {
    std::lock_guard lock(queueMutex_);
    FCmdQueue.push_back(cmd);
}

void TControllerCom::ClearCMDQueue() {
    std::lock_guard lock(queueMutex_);
    FCmdQueue.clear();
}

int32_t TControllerCom::CommandsInBuffer() const {
    std::lock_guard lock(queueMutex_);
    return static_cast<int32_t>(FCmdQueue.size());
}

int32_t TControllerCom::GetProgramProgress() {
    const TProgramProgress progress = state_.PrgProgress.get();
    if (progress.Count <= 0)
        return 0;
    const MVCInfo info = state_.CInfo();
    const int32_t inBuffer = info.CMDInBuffer;
    // 64-bit: a program of tens of millions of records would overflow 32 bits
    // once multiplied by 100.
    const int64_t done = std::max<int64_t>(0, int64_t{progress.CMDSent} - inBuffer);
    const int64_t percent = done * 100 / progress.Count;

    // A board that stops, or meets a limit, drops its buffer: the count falls
    // to nothing, but what it held was never carried out. Taking those records
    // would show a tool it never selected and an origin it never set.
    const bool dropped = info.MStatus == TControllerStatus::csStop ||
                         info.MStatus == TControllerStatus::csStopPause ||
                         info.MStatus == TControllerStatus::csLimit;
    if (!dropped)
        retire([inBuffer](size_t held) { return static_cast<int64_t>(held) - inBuffer + 1; });
    return static_cast<int32_t>(std::min<int64_t>(percent, std::numeric_limits<int32_t>::max()));
}

void TControllerCom::RetireAllSent() {
    if (state_.PrgProgress.get().Count <= 0)
        return;
    retire([](size_t held) { return static_cast<int64_t>(held); });
}

void TControllerCom::retire(const std::function<int64_t(size_t held)>& howMany) {
    // One retirement at a time, from taking the records to their last effect:
    // the effects of two must not cross, or an older tool or origin could be
    // shown last.
    std::lock_guard retiring(retireMutex_);
    std::vector<TSparvelCommand> retired;
    {
        std::lock_guard lock(queueMutex_);
        int64_t count = howMany(FCmdQueue.size());
        while (count > 0 && !FCmdQueue.empty()) {
            retired.push_back(FCmdQueue.front());
            FCmdQueue.pop_front();
            --count;
        }
    }
    // With a tool changer the T word only selects the next tool, and its record
    // retires before the change begins: the tool in the spindle changes when
    // the board has carried the change through (the run thread sets it then).
    const bool toolChanger = !retired.empty() && config()->changesTools();
    // The effects go outside the queue's lock: they reach the main window and
    // the maintenance counters, which take locks of their own.
    for (const TSparvelCommand& cmd : retired) {
        FCurrentRow = cmd.lref;
        switch (cmd.CMD) {
        case TCCommand::cmLinearF:
        case TCCommand::cmLinearT:
            if (maintenance_)
                maintenance_->NewPosition(cmd.x, cmd.y, cmd.z, cmd.a, cmd.b, cmd.c);
            break;
        case TCCommand::cmToolSel:
            if (!toolChanger)
                state_.ActiveTool = cmd.toolID;
            break;
        case TCCommand::cmSetOrigin:
            host_.setCurrentOrigin(cmd.Origin, cmd.CoSys);
            break;
        default:
            break;
        }
    }
}

} // namespace sparvel
