#pragma once
// A generator wired to a hand-filled machine: settings, mode and board state
// are plain fields, queued records are drained into a vector.

#include "platform/critical_section.h"
#include "toolpath/command_queue.h"
#include "toolpath/ncgen.h"

#include <gtest/gtest.h>

#include <vector>

namespace sparvel::testing {

struct FakeHost : NCGenHost {
    NCGenSettings config;
    TInterpreterMode mode = TInterpreterMode::imExecute;
    bool sdFile = false;
    TIPosition board;
    uint8_t directions = 0;
    TNCPosition machinePosition;
    double tlo = 0;
    int counted = 0;
    bool thcTurnOff = false;

    NCGenSettings settings() override { return config; }
    TInterpreterMode interpreterMode() override { return mode; }
    bool saveToSDFile() override { return sdFile; }
    TIPosition boardPosition() override { return board; }
    uint8_t boardDirections() override { return directions; }
    TNCPosition controllerPosition() override { return machinePosition; }
    double toolOffsetValue() override { return tlo; }
    void countCommand() override { ++counted; }
    void setTHCTurnOff() override { thcTurnOff = true; }
};

struct RecordingSink : SDCommandSink {
    std::vector<TSparvelCommand> records;
    void SaveCommandToFile(const TSparvelCommand& record) override { records.push_back(record); }
};

// 200 steps/mm on X, Y, Z and 100 steps/degree on A, B, C; 6000 mm/min
// (deg/min) everywhere; wide limits; corners of 30 degrees or more stop.
inline NCGenSettings defaultSettings() {
    NCGenSettings s;
    for (int k = 0; k < kNCAxes; ++k) {
        s.Axis[k].resolution = k < 3 ? 200 : 100;
        s.Axis[k].MaxVelocity = 6000;
        s.Axis[k].MinLim = -1000;
        s.Axis[k].MaxLim = 1000;
    }
    s.Contouring = 30;
    return s;
}

inline TNCPosition pos(double x, double y = 0, double z = 0, double a = 0, double b = 0,
                       double c = 0) {
    TNCPosition p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.a = a;
    p.b = b;
    p.c = c;
    return p;
}

class NCGenTest : public ::testing::Test {
protected:
    NCGenTest() { host.config = defaultSettings(); }

    void init() { gen.InitNCGen(); }

    // Everything queued so far, oldest first.
    std::vector<TSparvelCommand> drain() {
        std::vector<TSparvelCommand> out;
        while (auto r = queue.pop())
            out.push_back(*r);
        return out;
    }

    bool feed(double x, double y = 0, double z = 0, double a = 0, double b = 0, double c = 0,
              double speed = 600, int32_t line = 1) {
        return gen.AddLinearFeed(TNCPosition{}, pos(x, y, z, a, b, c), speed, false, line);
    }

    FakeHost host;
    TCriticalSection lock;
    CommandQueue queue{lock};
    NCGenerator gen{host, queue};
};

} // namespace sparvel::testing
