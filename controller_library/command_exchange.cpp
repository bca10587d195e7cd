/*
 * Sends one request over the shared link and turns the board's answer into a 0/1 result plus
 * fields of the caller's status record. sendCommand checks the link, lays out the payload for the
 * request code and reports whether the whole frame went out. takeAcknowledgement waits for the
 * answer and, by its type and exact payload length, copies either the buffer state or a full
 * position snapshot into the record. acknowledgedCommand and reading both run the same
 * send-then-wait path, but reading accepts only one answer type of one length and hands its bytes
 * to the caller's reader.
 */
#include "controller_library/command_exchange.h"

namespace morvane {

namespace {

// Reads the 4-byte accepted answer in wire order: a 16-bit command count, then the state byte,
// then the override byte.
void takeAccepted(MVCInfo& info, ByteReader& in) {
    info.CMDInBuffer = in.u16();
    info.MStatus = static_cast<TControllerStatus>(in.u8());
    info.OvrVal = in.u8();
}

// Reads 24 bytes of positions (six 32-bit values) and then five single bytes, 29 bytes in all.
// CMDInBuffer is not among them and keeps its earlier value.
void takeBufferFull(MVCInfo& info, ByteReader& in) {
    info.Position.x = in.i32();
    info.Position.y = in.i32();
    info.Position.z = in.i32();
    info.Position.a = in.i32();
    info.Position.b = in.i32();
    info.Position.c = in.i32();
    info.MStatus = static_cast<TControllerStatus>(in.u8());
    info.OvrVal = in.u8();
    info.outbits = in.u8();
    info.inbits = in.u8();
    info.THCEnabled = in.u8();
}

} // namespace

// Because the scratch record is thread_local, each calling thread gets its own, so threads without
// records never write the same one.
MVCInfo& orScratch(MVCInfo* info) {
    // Only ever written, never read back: a caller without a record gets the
    // Boolean alone.
    thread_local MVCInfo scratch{};
    return info ? *info : scratch;
}

SendResult sendCommand(uint8_t code, RequestFields values) {
    UsbLink& l = link();
    if (!l.connected())
        return SendResult::NotOpen;
    // The payload writer belongs to the frame begun here, so the frame must be begun before
    // encodeRequest appends to it.
    FrameWriter& request = l.beginRequest(code);
    ByteWriter out = request.payload();
    encodeRequest(code, values, out);
    return l.sendRequest() ? SendResult::Sent : SendResult::ShortWrite;
}

// A time-out here leaves TC_TIMEOUT (7), while reading leaves ER_USB_TIMEOUT (4) on a time-out.
MVBoolean takeAcknowledgement(MVCInfo& info) {
    UsbLink& l = link();
    if (!l.waitAnswer()) {
        info.ErrNo = TC_TIMEOUT;
        return 0;
    }
    auto payload = l.answerPayload();
    ByteReader in(payload);
    switch (l.answerType()) {
    case COMMAND_ACCEPTED:
        // An acknowledgement of another length is not the board's: its bytes
        // are not taken for the buffer count and state.
        if (payload.size() != kAcceptedPayload)
            break;
        takeAccepted(info, in);
        info.ErrNo = ER_NONE;
        return 1;
    // The record is filled with the board's snapshot, but the result stays 0.
    case BUFFER_FULL:
        if (payload.size() != kBufferFullPayload)
            break;
        takeBufferFull(info, in);
        info.ErrNo = ER_BUFFER_FULL;
        return 0;
    // No payload is read and no length is checked.
    case NULL_MOVE:
        info.ErrNo = ER_NULL_MOVE;
        return 0;
    default:
        break;
    }
    // Reached by an unknown type or a known type of the wrong length; nothing from the answer is
    // copied.
    info.ErrNo = ER_ANSWER;
    return 0;
}

// NotOpen returns 0 without touching ErrNo.
MVBoolean acknowledgedCommandKeepingError(uint8_t code, MVCInfo& info, RequestFields values) {
    switch (sendCommand(code, values)) {
    case SendResult::NotOpen:
        return 0;
    case SendResult::ShortWrite:
        info.ErrNo = ER_USB_TIMEOUT;
        return 0;
    case SendResult::Sent:
        break;
    }
    return takeAcknowledgement(info);
}

MVBoolean acknowledgedCommand(uint8_t code, MVCInfo& info, RequestFields values) {
    info.ErrNo = ER_NONE;
    if (!link().connected()) {
        info.ErrNo = TC_USB_NOT_OPEN;
        return 0;
    }
    return acknowledgedCommandKeepingError(code, info, values);
}

// An answer of the right type but, for example, 33 bytes where 34 are expected gives ErrNo 256,
// and read is never called.
MVBoolean reading(uint8_t code, uint8_t answerType, size_t payloadSize, MVCInfo& info,
                  const std::function<void(ByteReader&)>& read) {
    info.ErrNo = ER_NONE;
    switch (sendCommand(code)) {
    case SendResult::NotOpen:
        info.ErrNo = TC_USB_NOT_OPEN;
        return 0;
    case SendResult::ShortWrite:
        info.ErrNo = ER_USB_TIMEOUT;
        return 0;
    case SendResult::Sent:
        break;
    }
    UsbLink& l = link();
    if (!l.waitAnswer()) {
        info.ErrNo = ER_USB_TIMEOUT;
        return 0;
    }
    auto payload = l.answerPayload();
    if (l.answerType() != answerType || payload.size() != payloadSize) {
        info.ErrNo = ER_ANSWER;
        return 0;
    }
    ByteReader in(payload);
    // read runs only after the exact-length check, so it cannot run short; the result is 1
    // whatever read takes.
    read(in);
    return 1;
}

} // namespace morvane
