#pragma once
// A toolpath model on a preview session: the canonical layer only supplies the
// interpreter mode, the tests call the model's operations directly. Records of
// imExecute are drained from the session's queue.

#include "interpreter/canon.h"
#include "toolpath/model/preview_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sparvel::testing {

// Factory settings with room to move: limits of +-1000 on every axis.
inline ConfigSnapshot roomyConfig() {
    ConfigSnapshot c;
    for (int k = 0; k < 6; ++k) {
        c.Axis[static_cast<size_t>(k)].MinLim = -1000;
        c.Axis[static_cast<size_t>(k)].MaxLim = 1000;
    }
    return c;
}

class ModelTest : public ::testing::Test {
protected:
    void start(interp::TInterpreterMode mode = interp::TInterpreterMode::imGraphic) {
        canon.setInterpreterMode(mode);
        session =
            std::make_unique<PreviewSession>(canon, std::make_shared<const ConfigSnapshot>(config));
        session->begin();
    }
    TGCodeLines& m() { return session->model(); }
    std::vector<TSparvelCommand> drain() {
        std::vector<TSparvelCommand> out;
        while (auto r = session->queue().pop())
            out.push_back(*r);
        return out;
    }
    void feed(double x, double y, double z, int32_t line = 1, double a = 0, double b = 0) {
        m().AddStraightFeed(x, y, z, a, b, 0, line);
    }
    void rapid(double x, double y, double z, int32_t line = 1) {
        m().AddStraightTraverse(x, y, z, 0, 0, 0, line, 0);
    }

    ConfigSnapshot config = roomyConfig();
    interp::Canon canon;
    std::unique_ptr<PreviewSession> session;
};

} // namespace sparvel::testing
