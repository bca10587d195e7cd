// Arbitrary byte streams into the frame receiver and into the library's waits:
// nothing may be read or written outside a buffer, and a completed frame always
// fits the answer buffer.

#include "controller_library/link_frame.h"
#include "controller_library/usb_link.h"
#include "platform/clock.h"
#include "platform/usb/scripted_device.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

// Aborting turns any broken invariant into a crash, which the fuzzer records together with its
// input.
void check(bool ok) {
    if (!ok)
        std::abort();
}

// A completed frame's declared length counts the type byte, so the payload is one byte shorter: a
// declared 4 gives 3 payload bytes, while 0 or 1 gives none.
void checkFrame(const morvane::FrameReceiver& rx, size_t capacity) {
    check(rx.count() <= capacity);
    if (rx.frameComplete()) {
        check(rx.declaredLength() <= capacity);
        size_t expected = rx.declaredLength() > 1 ? rx.declaredLength() - 1u : 0u;
        check(rx.payload().size() == expected);
    }
}

// Receiver alone, fed in chunks whose sizes come from the input.
void fuzzReceiver(std::span<const uint8_t> data) {
    // The first three bytes configure the run: the highest accepted type, a capacity of 1 + 16 ×
    // data[1] (1 to 4081), and a chunk size from 1 to 64.
    if (data.size() < 3)
        return;
    uint8_t maxType = data[0];
    size_t capacity = 1 + (static_cast<size_t>(data[1]) << 4);
    size_t chunk = 1 + data[2] % 64;
    data = data.subspan(3);
    morvane::FrameReceiver rx(maxType, capacity);
    while (!data.empty()) {
        auto piece = data.first(std::min(chunk, data.size()));
        size_t used = rx.feed(piece);
        // Each feed must take at least one byte, and may stop before the end of its chunk only at
        // a completed frame.
        check(used >= 1 && used <= piece.size());
        check(used == piece.size() || rx.frameComplete());
        checkFrame(rx, capacity);
        if (rx.frameComplete())
            check(rx.type() <= maxType);
        // The flag is cleared after every feed so the receiver can take the next frame.
        rx.clearFrameComplete();
        data = data.subspan(used);
    }
}

// The waits of an open link, the board's answer cut into timed chunks:
// [delay][length][bytes...] repeated.
void fuzzWaits(std::span<const uint8_t> data) {
    // data[0] chooses between the byte-count wait and the frame wait; the wanted count is data[1]
    // × 97, from 0 to 24735.
    if (data.size() < 2)
        return;
    bool byteCount = data[0] & 1;
    uint32_t wanted = data[1] * 97u;
    data = data.subspan(2);

    // The link is installed over a scripted device behind a driver with a single backend, all
    // driven by a virtual clock, and opening it must succeed.
    sparvel::VirtualClock clock;
    auto device = std::make_shared<sparvel::usb::ScriptedDevice>(clock);
    auto backend = std::make_unique<sparvel::usb::ScriptedBackend>();
    sparvel::usb::DeviceInfo info;
    info.description = "Sparvel";
    info.serialNumber = "FUZZ";
    backend->add(info, device);
    auto driver = std::make_unique<sparvel::usb::Driver>();
    driver->addBackend(std::move(backend));
    morvane::installLink(std::move(driver), clock);
    auto& link = morvane::link();
    check(link.open() == 1);

    sparvel::usb::ScriptedDevice::Reply reply;
    uint32_t delay = 0;
    // Delays add up, so chunk times never decrease; the length is data[1] × 8 + 1, cut to what is
    // left, and can be 0 at the very end.
    while (data.size() >= 2) {
        delay += data[0] * 3u;
        size_t n = std::min<size_t>(data[1] * 8u + 1, data.size() - 2);
        reply.chunks.push_back(
            {delay, std::vector<uint8_t>(data.begin() + 2, data.begin() + 2 + n)});
        data = data.subspan(2 + n);
    }
    device->reply(reply);
    device->answer({}); // the second request gets nothing new
    // The second round runs on whatever state the first one left.
    for (int round = 0; round < 2; ++round) {
        // Request code 14 is the code written for CM_GETPOS in the frame tests.
        link.beginRequest(14);
        check(link.sendRequest());
        bool complete = byteCount ? link.waitByteCount(wanted) : link.waitAnswer();
        check(complete == link.frameComplete());
        // The payload must stay strictly below the answer buffer size, because the type byte takes
        // up one byte of it.
        check(link.answerPayload().size() < morvane::kAnswerBufferSize);
        if (complete)
            check(link.answerType() <= 21);
    }
    link.close();
}

} // namespace

// The low bit of the first byte picks the target, and the remaining bytes are its input; an empty
// input is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    std::span<const uint8_t> input(data + 1, size - 1);
    if (data[0] & 1)
        fuzzWaits(input);
    else
        fuzzReceiver(input);
    return 0;
}
