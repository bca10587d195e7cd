#pragma once
// The main window's part for the controller object, with no window: the
// overrides stay at 100 % and unchanged, and every call is taken and ignored.
// It keeps no state, so the run, polling and test threads may all call it.

#include "machine/controller_host.h"

namespace sparvel::test_support {

class QuietControllerHost : public ControllerHost {
public:
    int32_t OverrideValue() override { return 100; }
    bool takeOverrideChanged() override { return false; }
    int32_t SoverrideValue() override { return 100; }
    bool takeSOverrideChanged() override { return false; }
    void raiseSOverrideChanged() override {}
    void setHomed(int) override {}
    void processMessages() override {}
    void clearLineMarkers() override {}
    void setCurrentOrigin(const TNCPosition&, int32_t) override {}
    double currentSpindleSpeed() override { return 0; }
};

} // namespace sparvel::test_support
