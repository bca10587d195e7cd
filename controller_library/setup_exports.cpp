// Configuration block, scan set-up, firmware reprogramming and the start of a
// card program.

#include <algorithm>
#include <string_view>

#include "controller_library/MorvaneController.h"
#include "controller_library/command_exchange.h"
#include "controller_library/record_codec.h"
#include "controller_library/sd_listing.h"

using morvane::acknowledgedCommand;
using morvane::kName83Size;
using morvane::orScratch;
using morvane::SendResult;

extern "C" {

MVBoolean MVScanConfig(TScanConfig config, MVCInfo* info) {
    return acknowledgedCommand(CM_SCAN_CONFIG, orScratch(info), {&config});
}

MVBoolean MVStoreConfig(TConfigData config, uint8_t storeInFlash, MVCInfo* info) {
    return acknowledgedCommand(CM_STORE_CONFIG, orScratch(info),
                               {storeInFlash, morvane::kConfigGuardWord, &config});
}

// Never writes the caller's status record. True only for the configuration
// block itself: another answer would leave the caller comparing a block the
// board never sent.
MVBoolean MVReadConfig(TConfigData* config, MVCInfo*) {
    if (morvane::sendCommand(CM_GET_CONFIG) != SendResult::Sent)
        return 0;
    morvane::UsbLink& l = morvane::link();
    if (!l.waitAnswer())
        return 0;
    auto payload = l.answerPayload();
    if (l.answerType() != SEND_CONFIG || payload.size() != morvane::kConfigDataSize)
        return 0;
    if (config) {
        morvane::ByteReader in(payload);
        *config = morvane::decodeConfigData(in);
    }
    return 1;
}

// Never writes the caller's status record.
MVBoolean MVConfigMatch(MVBoolean* match, MVCInfo*) {
    if (morvane::sendCommand(CM_CONFIG_MATCH) != SendResult::Sent)
        return 0;
    bool answered = morvane::link().waitAnswer();
    bool same = answered && morvane::link().answerType() == COMMAND_ACCEPTED;
    if (match)
        *match = same ? 1 : 0;
    return answered ? 1 : 0;
}

// The board restarts on this request and never answers it.
MVBoolean MVReprogramFirmware(MVCInfo* info) {
    MVCInfo& s = orScratch(info);
    s.ErrNo = ER_NONE;
    switch (morvane::sendCommand(CM_REPROGRAM_FIRMWARE,
                                 {morvane::kConfigGuardWord >> 8, morvane::kConfigGuardWord & 0xFF})) {
    case SendResult::NotOpen:
        s.ErrNo = TC_USB_NOT_OPEN;
        return 0;
    case SendResult::ShortWrite:
        s.ErrNo = ER_USB_TIMEOUT;
        return 0;
    case SendResult::Sent:
        break;
    }
    return 1;
}

// A name longer than an 8.3 name is refused before anything is sent: cut
// short it could name another program on the card. The error number is
// cleared first, as every command does, so that a refusal is never read as
// the previous call's error.
MVBoolean MVStartFromSD(const sparvel::ShortString* name83, MVCInfo* info) {
    std::string_view name =
        name83 ? std::string_view(name83->text, name83->length) : std::string_view();
    if (name.size() > kName83Size) {
        orScratch(info).ErrNo = ER_NONE;
        return 0;
    }
    return acknowledgedCommand(CM_START_FROM_SD, orScratch(info), {name});
}

} // extern "C"
