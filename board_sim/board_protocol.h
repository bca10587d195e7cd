#pragma once
// The board's end of the USB link: request frames in, answer frames out. Each
// request code has one entry in a table (payload size, decoder and handler); a
// request the table does not know, or one whose payload has the wrong size, gets
// no answer, as a board that cannot read a request stays silent.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "board_sim/board_machine.h"
#include "controller_library/link_frame.h"

namespace sparvel::board {

// One answer: its type and payload.
struct Answer {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

class BoardProtocol {
public:
    explicit BoardProtocol(BoardMachine& machine);

    // Feeds bytes as they come from the link; returns the bytes to send back
    // (the answers of every request completed by these bytes, in order).
    std::vector<uint8_t> receive(std::span<const uint8_t> bytes);

    // Handles one request; no answer for an unknown or malformed request.
    std::optional<Answer> handle(uint8_t type, std::span<const uint8_t> payload);

    // A new link: a request half received on the previous one is dropped.
    void resetLink() { receiver_.reset(); }

    // Requests that got no answer because they were not understood.
    uint64_t ignoredRequests() const { return ignored_; }

private:
    BoardMachine& machine_;
    morvane::FrameReceiver receiver_;
    uint64_t ignored_ = 0;
};

// Answer payloads, shared with tests.
Answer commandAccepted(const BoardMachine& machine);
Answer bufferFull(const BoardMachine& machine);

} // namespace sparvel::board
