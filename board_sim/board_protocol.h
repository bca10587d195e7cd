#pragma once
// The board's end of the USB link: request frames in, answer frames out. Each
// request code has one entry in a table (its handler); its payload's size comes
// from the request's layout (controller_library/request_layouts.h). A request
// the table does not know, or one whose payload has the wrong size, gets no
// answer, as a board that cannot read a request stays silent.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "board_sim/board_firmware.h"
#include "board_sim/board_machine.h"
#include "board_sim/request_trace.h"
#include "board_sim/sd_card.h"
#include "controller_library/link_frame.h"

namespace sparvel::board {

// One answer: its type and payload.
struct Answer {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

class BoardProtocol {
public:
    BoardProtocol(BoardMachine& machine, SdCard& card, FirmwareOptions firmware = {});

    // Feeds bytes as they come from the link; returns the bytes to send back
    // (the answers of every request completed by these bytes, in order).
    std::vector<uint8_t> receive(std::span<const uint8_t> bytes);

    // Handles one request; no answer for an unknown or malformed request.
    std::optional<Answer> handle(uint8_t type, std::span<const uint8_t> payload);

    // A new link: a request half received on the previous one, and a sector
    // upload left waiting for its data, are dropped.
    void resetLink();

    // Every request read from now on is told to `trace`, decoded; an empty one
    // ends the trace.
    void setTrace(RequestTrace trace) { trace_ = std::move(trace); }

    // Requests that got no answer because they were not understood.
    uint64_t ignoredRequests() const { return ignored_; }

    BoardMachine& machine() { return machine_; }
    SdCard& card() { return card_; }

    // After an answer "ready for sector data": the next bytes on the link are
    // the sectors' raw data, not frames.
    void expectSectorData(uint8_t handle, size_t sectors);
    // The firmware request was taken: the board restarts and stays silent.
    void beginRestart();
    bool restarting() const { return restartAtMs_.has_value(); }

private:
    struct Upload {
        uint8_t handle = 0;
        size_t expected = 0;
        std::vector<uint8_t> data;
    };
    // Completes a restart whose time has come; true while the board is silent.
    bool silentForRestart();

    BoardMachine& machine_;
    SdCard& card_;
    FirmwareOptions firmware_;
    morvane::FrameReceiver receiver_;
    std::optional<Upload> upload_;
    std::optional<double> restartAtMs_;
    std::optional<std::string> restartVersion_;
    uint64_t ignored_ = 0;
    RequestTrace trace_;
};

// Answer payloads, shared with tests.
Answer commandAccepted(const BoardMachine& machine);
Answer bufferFull(const BoardMachine& machine);
// The answer of a card operation that could not be done: its first byte reads
// as a negative handle, and its type is none of the card's success answers.
Answer cardRefused();
// The answer of the sector upload once its data has come.
std::optional<Answer> finishSectorUpload(BoardProtocol& board, uint8_t handle,
                                         std::span<const uint8_t> data);

} // namespace sparvel::board
