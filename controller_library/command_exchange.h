#pragma once
// The common frame of the board's command exports: check the link, send one
// request, and turn the answer into the Boolean result and the caller's status
// record. Acknowledged commands and readings differ only in what they take from
// the answer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "controller_library/MorvaneController.h"
#include "controller_library/byte_order.h"
#include "controller_library/request_layouts.h"
#include "controller_library/usb_link.h"

namespace morvane {

// Payload sizes of the answers the library reads.
inline constexpr size_t kAcceptedPayload = 4;
inline constexpr size_t kBufferFullPayload = 29;
inline constexpr size_t kPositionPayload = 34;
inline constexpr size_t kInputsPayload = 12;
inline constexpr size_t kProbePayload = 13;
inline constexpr size_t kVersionPayload = 4;
inline constexpr size_t kScanPoints = 40;
inline constexpr size_t kScanPayload = kScanPoints * 12;
inline constexpr size_t kSpindlePayload = 2;

enum class SendResult {
    Sent,
    NotOpen,    // nothing was sent
    ShortWrite, // the driver did not take the whole request
};

// Builds and writes one request, its payload laid out from `values` by the
// request's layout; nothing is sent while the link is closed.
SendResult sendCommand(uint8_t code, RequestFields values = {});

// An acknowledged command: ErrNo := 0, then send, then the acknowledgement
// rules (accepted, buffer full, null move, no answer, anything else).
MVBoolean acknowledgedCommand(uint8_t code, MVCInfo& info, RequestFields values = {});
// The same, without clearing ErrNo first and leaving it alone when the link is
// not open.
MVBoolean acknowledgedCommandKeepingError(uint8_t code, MVCInfo& info, RequestFields values = {});
// Waits for the answer of a request already sent and applies the
// acknowledgement rules.
MVBoolean takeAcknowledgement(MVCInfo& info);

// A reading: ErrNo := 0, send, wait. When an answer of the expected type and
// exact payload length came, `read` takes its fields and the result is True.
// No answer: ErrNo 4. An answer of another type or length: ErrNo 256, and
// nothing of it reaches the caller.
MVBoolean reading(uint8_t code, uint8_t answerType, size_t payloadSize, MVCInfo& info,
                  const std::function<void(ByteReader&)>& read);

// The scratch record used when a caller passes no record of its own.
MVCInfo& orScratch(MVCInfo* info);

} // namespace morvane
