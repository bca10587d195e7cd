#pragma once
// The window's part for the polling thread, with nothing under way: no run,
// no homing, no scan, no program file; the overrides stay where they are and
// every call is taken and ignored. A test overrides what it watches.

#include "machine/polling_thread.h"

#include <string>

namespace sparvel::test_support {

class QuietPollingHost : public PollingHost {
public:
    bool Running() override { return false; }
    bool Homing() override { return false; }
    bool Scanning() override { return false; }
    bool SimON() override { return false; }
    std::string programFileName() override { return {}; }
    void showLightsAndButtons() override {}
    int32_t OverrideValue() override { return 100; }
    bool OverrideChanged() override { return false; }
    void setOverrideValue(int32_t, bool) override {}
    int32_t SoverrideValue() override { return 100; }
    bool SOverrideChanged() override { return false; }
    void setSoverrideValue(int32_t) override {}
    void showPosition() override {}
    void programFileChanged() override {}
    void HomeExternal(int) override {}
    bool RunActionEnabled() override { return false; }
    void RunPExecute() override {}
    void ExternalZero(int) override {}
    int32_t AddPointsToScan() override { return 0; }
    void NewAcquiredSample(int32_t) override {}
    void SaveScan() override {}
    void boardSilent() override {}
    void boardReturned(BoardReturn) override {}
};

} // namespace sparvel::test_support
