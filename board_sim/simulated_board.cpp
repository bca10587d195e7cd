/*
 * Puts the machine, the card and the protocol behind one mutex, so that link exchanges, trace
 * changes, time steps and the machine and card accessors never run at the same time. An optional
 * runner thread moves the machine's time on from a clock.
 */
#include "board_sim/simulated_board.h"

namespace sparvel::board {

SimulatedBoard::SimulatedBoard(BoardOptions options, CardOptions card, FirmwareOptions firmware)
    : machine_(std::move(options)), card_(std::move(card)), protocol_(machine_, card_, firmware) {}

SimulatedBoard::~SimulatedBoard() {
    // Joins the runner before the members are destroyed, because its loop calls advance() on this
    // board.
    stopRunning();
}

std::vector<uint8_t> SimulatedBoard::exchange(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    return protocol_.receive(bytes);
}

void SimulatedBoard::linkOpened() {
    std::lock_guard lock(mutex_);
    protocol_.resetLink();
}

void SimulatedBoard::setTrace(RequestTrace trace) {
    std::lock_guard lock(mutex_);
    protocol_.setTrace(std::move(trace));
}

void SimulatedBoard::advance(double ms) {
    std::lock_guard lock(mutex_);
    machine_.advance(ms);
}

void SimulatedBoard::startRunning(Clock& clock, double speedFactor, uint32_t periodMs) {
    // Joins any earlier runner first, so at most one thread advances the machine.
    stopRunning();
    running_ = true;
    runner_ = std::thread([this, &clock, speedFactor, periodMs] {
        uint32_t last = clock.tickCountMs();
        while (running_) {
            clock.sleepMs(periodMs);
            uint32_t now = clock.tickCountMs();
            // With speedFactor 2 and 3 ms of clock between readings, the machine moves on 6 ms;
            // `last` then takes `now`, so no interval is counted twice.
            advance(double(elapsedMs(last, now)) * speedFactor);
            last = now;
        }
    });
}

void SimulatedBoard::stopRunning() {
    running_ = false;
    if (runner_.joinable())
        runner_.join();
}

} // namespace sparvel::board
