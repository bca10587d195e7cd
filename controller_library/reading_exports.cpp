// The readings: position and status, inputs, probe, version, spindle values
// and scan points. A reading fills the caller's fields only from an answer of
// its own type and length, so a stray or cut answer never lands in them.

#include <algorithm>

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"

using morvane::ByteReader;
using morvane::orScratch;
using morvane::reading;

extern "C" {

MVBoolean MVGetPosition(MVCInfo* info) {
    MVCInfo& s = orScratch(info);
    // The answer is read in this order: six 32-bit axis positions, a 16-bit count of commands in
    // the board's buffer, then eight single bytes.
    return reading(CM_GETPOS, GET_POSITION, morvane::kPositionPayload, s, [&](ByteReader& in) {
        s.Position.x = in.i32();
        s.Position.y = in.i32();
        s.Position.z = in.i32();
        s.Position.a = in.i32();
        s.Position.b = in.i32();
        s.Position.c = in.i32();
        s.CMDInBuffer = in.u16();
        // The status byte is cast to TControllerStatus as it arrives. The path thread compares
        // this value with csIdle to decide when a run is over.
        s.MStatus = static_cast<TControllerStatus>(in.u8());
        s.OvrVal = in.u8();
        s.outbits = in.u8();
        s.inbits = in.u8();
        s.Event = in.u8();
        s.Directions = in.u8();
        s.DACValue = in.u8();
        s.THCEnabled = in.u8();
    });
}

MVBoolean MVReadInputs(MVCInfo* info) {
    MVCInfo& s = orScratch(info);
    // The layout is three bit bytes, four 16-bit analog readings and a closing byte for the torch
    // height control state.
    return reading(CM_READ_INPUT, SEND_INPUT, morvane::kInputsPayload, s, [&](ByteReader& in) {
        s.inbits = in.u8();
        s.homebits = in.u8();
        s.ctrlbits = in.u8();
        s.ADReg0 = in.u16();
        s.ADReg1 = in.u16();
        s.ADReg2 = in.u16();
        s.ADReg3 = in.u16();
        s.THCEnabled = in.u8();
    });
}

MVBoolean MVReadProbe(MVCInfo* info) {
    MVCInfo& s = orScratch(info);
    MVBoolean ok =
        reading(CM_READ_PROBE, SEND_PROBE, morvane::kProbePayload, s, [&](ByteReader& in) {
            s.ProbePosition.x = in.i32();
            s.ProbePosition.y = in.i32();
            s.ProbePosition.z = in.i32();
            // Only a byte of exactly 1 counts as a touch. Any other value gives ProbeValid 0.
            s.ProbeValid = in.u8() == 1 ? 1 : 0;
        });
    // Without a proper answer there is no touch to rely on.
    if (!ok)
        s.ProbeValid = 0;
    return ok;
}

MVBoolean MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info) {
    // All four version bytes are read in order even when an output pointer is null. A null pointer
    // only skips storing that byte.
    char* out[4] = {v1, v2, v3, v4};
    return reading(CM_GET_VERSION, SEND_VER, morvane::kVersionPayload, orScratch(info),
                   [&](ByteReader& in) {
                       for (char* c : out) {
                           char value = static_cast<char>(in.u8());
                           if (c)
                               *c = value;
                       }
                   });
}

MVBoolean MVGetSpindleValues(uint8_t* dacValue, uint8_t* spindleOverride, MVCInfo* info) {
    return reading(CM_READ_SPINDLE, SEND_SPINDLE, morvane::kSpindlePayload, orScratch(info),
                   [&](ByteReader& in) {
                       // Both bytes are read before either is stored, so a null first pointer
                       // still lets the second value come from the right byte.
                       uint8_t dac = in.u8();
                       uint8_t ovr = in.u8();
                       if (dacValue)
                           *dacValue = dac;
                       if (spindleOverride)
                           *spindleOverride = ovr;
                   });
}

// Copies the batch's 40 points, or as many as the caller's array holds.
MVBoolean MVReadScanData(TScanDataPoint* points, int32_t pointCount, MVCInfo* info) {
    // A null array or a count of zero or less gives room 0: the reading is still made and info is
    // still filled, but no point is copied. Example: a count of 25 copies the first 25 points, and
    // a count of 100 is capped at kScanPoints.
    size_t room = points && pointCount > 0 ? static_cast<size_t>(pointCount) : 0;
    size_t n = std::min(room, morvane::kScanPoints);
    return reading(CM_READ_SCAN_DATA, SEND_SCAN_DATA, morvane::kScanPayload, orScratch(info),
                   [&](ByteReader& in) {
                       // Each point takes three 32-bit values. Points beyond n are left unread in
                       // the answer.
                       for (size_t i = 0; i < n; ++i) {
                           points[i].x = in.i32();
                           points[i].y = in.i32();
                           points[i].z = in.i32();
                       }
                   });
}

} // extern "C"
