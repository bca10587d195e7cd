#pragma once
// The board's card requests (15 to 28), starting a card program (51) and the
// firmware reprogramming request (38): entries of the board's request table.
//
// Card operations answer SEND_SD_EXEC when done, and cardRefused() when they
// cannot be done (no card, no such entry, bad name, bad handle, card full).
// Starting a card program answers like a queued command: accepted, BUFFER_FULL
// while the board is busy, NULL_MOVE when there is no such program to run.

#include <optional>

#include "board_sim/board_protocol.h"
#include "controller_library/byte_order.h"

namespace sparvel::board {

using CardHandler = std::optional<Answer>(BoardProtocol&, morvane::ByteReader&);

CardHandler onCardInfo, onFindFirst, onFindNext, onChangeFolder, onOpenFile, onCloseFile,
    onReadBytes, onReadSectors, onFreeSpace, onRemove, onMakeFolder, onSetClock, onWriteBytes,
    onWriteSectors, onStartFromCard, onReprogram;

// The largest answer payload the library can take (its answer buffer holds the
// type and 20483 bytes).
inline constexpr size_t kMaxAnswerPayload = 20483;

} // namespace sparvel::board
