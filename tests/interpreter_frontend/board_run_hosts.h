#pragma once
// The main window's part in runs on a simulated board, for end-to-end tests
// that run the interpreter and the run thread against it: the connection
// checks a new board goes through, and a run host that hands the probe's end
// to the interpreter and notes the end of the run.

#include "interpreter/front_end.h"
#include "machine/connection_handler.h"
#include "machine/controller_com.h"
#include "machine/run_thread.h"

#include <atomic>
#include <string>

namespace sparvel::test {

class ConnHost : public ConnectionHost {
public:
    explicit ConnHost(TControllerCom& com) : com_(com) {}
    bool CheckVersion() override {
        int32_t status = 0;
        std::string found;
        com_.CheckVersion(status, found);
        return status == 0;
    }
    void CheckConfiguration() override {
        if (!com_.CheckConfig())
            com_.StoreConfig(false);
    }
    void clearHomeStatus() override {}

private:
    TControllerCom& com_;
};

// Probe ends reach the interpreter, the tool message is confirmed at once, and
// the end of the run is noted.
class RunHost : public RunThreadHost {
public:
    explicit RunHost(InterpreterFrontEnd& frontEnd, bool mdiPage = false)
        : frontEnd_(frontEnd), mdiPage_(mdiPage) {}
    std::atomic<bool> ended{false}, probeError{false};
    bool MDIPageShown() override { return mdiPage_; }
    AxisValues ControllerPosition() override { return {}; }
    void ProbeEnd() override { frontEnd_.ProbeEnd(); }
    void setProbeError() override { probeError = true; }
    void setToolChangeErrFlag() override {}
    void showToolMessage(const std::string&) override {}
    void runEnded() override { ended = true; }

private:
    InterpreterFrontEnd& frontEnd_;
    bool mdiPage_;
};

} // namespace sparvel::test
