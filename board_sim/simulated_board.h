#pragma once
// One simulated board as the outside sees it: the link's bytes in and out, time
// that runs on its own (the wall clock times a speed factor) or is stepped by a
// test, and the machine's world for tests and the operator's panel. Every call
// is safe from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "board_sim/board_machine.h"
#include "board_sim/board_protocol.h"
#include "platform/clock.h"

namespace sparvel::board {

class SimulatedBoard {
public:
    explicit SimulatedBoard(BoardOptions options = {}, CardOptions card = {},
                            FirmwareOptions firmware = {});
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Bytes the link delivers to the board; returns the board's answer bytes.
    std::vector<uint8_t> exchange(std::span<const uint8_t> bytes);
    // A fresh link: half-received requests of the previous one are forgotten.
    void linkOpened();

    // Tells `trace` of every request the board reads from now on (see
    // request_trace.h); an empty one ends the trace.
    void setTrace(RequestTrace trace);

    // Moves the board's time on by `ms` of machine time.
    void advance(double ms);

    // Runs the machine's time from `clock`: every `periodMs` the machine
    // advances by the elapsed time times `speedFactor`. Stops with stopRunning()
    // or the destructor.
    void startRunning(Clock& clock, double speedFactor = 1.0, uint32_t periodMs = 2);
    void stopRunning();

    // Calls f(BoardMachine&) under the board's lock and returns its result.
    template <class F> auto withMachine(F&& f) {
        std::lock_guard lock(mutex_);
        return f(machine_);
    }

    // Calls f(SdCard&) under the board's lock and returns its result.
    template <class F> auto withCard(F&& f) {
        std::lock_guard lock(mutex_);
        return f(card_);
    }

private:
    std::mutex mutex_; // guards machine_, card_ and protocol_
    BoardMachine machine_;
    SdCard card_;
    BoardProtocol protocol_;
    std::thread runner_;
    std::atomic<bool> running_{false};
};

} // namespace sparvel::board
