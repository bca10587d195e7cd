#pragma once
// The library's link opened on one scripted board and a virtual clock, and the
// frames a test scripts or expects, spelled out byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "controller_library/MorvaneController.h"
#include "controller_library/usb_link.h"
#include "platform/clock.h"
#include "platform/usb/scripted_device.h"

namespace morvane::testing {

using Bytes = std::vector<uint8_t>;

// Little-endian pieces of a payload.
inline Bytes le16(uint16_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}
inline Bytes le32(int64_t v) {
    auto u = static_cast<uint32_t>(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// STX, type, length (payload + 1, little-endian), payload, ETX.
inline Bytes frame(uint8_t type, const Bytes& payload = {}) {
    Bytes f = {0x02, type};
    Bytes len = le16(static_cast<uint16_t>(payload.size() + 1));
    f.insert(f.end(), len.begin(), len.end());
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x03);
    return f;
}

inline Bytes accepted(uint16_t count = 0, uint8_t state = 0, uint8_t override = 100) {
    return frame(COMMAND_ACCEPTED, cat({le16(count), {state, override}}));
}

// A position answer with X..C at x, x+1, ..., and the given state.
inline Bytes positionAnswer(int32_t x, uint8_t state, uint16_t count = 0) {
    Bytes p;
    for (int i = 0; i < 6; ++i)
        p = cat({p, le32(x + i)});
    return frame(GET_POSITION,
                 cat({p, le16(count), {state, 90, 0x0F, 0xF0, EV_START, 0x05, 128, 1}}));
}

class ScriptedBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<sparvel::usb::ScriptedBackend>();
        device_ = std::make_shared<sparvel::usb::ScriptedDevice>(clock_);
        sparvel::usb::DeviceInfo info;
        info.description = "Sparvel CNC";
        info.serialNumber = "SV0001";
        info.id = 0x0403B688;
        backend->add(info, device_);
        auto driver = std::make_unique<sparvel::usb::Driver>();
        driver->addBackend(std::move(backend));
        morvane::installLink(std::move(driver), clock_);
        ASSERT_EQ(MVOpenUSB(), TC_OK);
    }
    void TearDown() override { MVCloseUSB(); }

    sparvel::usb::ScriptedDevice& board() { return *device_; }
    size_t writeCount() const { return device_->writes().size(); }
    Bytes lastWrite() const {
        return device_->writes().empty() ? Bytes{} : device_->writes().back();
    }

    sparvel::VirtualClock clock_{1000};
    std::shared_ptr<sparvel::usb::ScriptedDevice> device_;
};

// A record whose every byte is set, so that a field left alone shows.
inline MVCInfo filledInfo() {
    MVCInfo info;
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    return info;
}

} // namespace morvane::testing
