/*
 * Turns bytes from the link into answers for a simulated board. receive() feeds bytes into the
 * frame receiver, or, while a sector upload is pending, straight into that upload's buffer. Each
 * finished frame goes to handle(), which looks the code up in a constant table, checks the payload
 * size against the request's layout and runs the handler. Machine handlers queue a command and
 * acknowledge it, act at once and acknowledge, or read state into a payload. A firmware restart
 * keeps the whole protocol silent until its deadline, and the first check after that deadline
 * completes the restart.
 */
#include "board_sim/board_protocol.h"

#include <algorithm>
#include <array>
#include <functional>

#include "board_sim/card_requests.h"
#include "board_sim/command_fields.h"
#include "controller_library/record_codec.h"
#include "controller_library/request_layouts.h"

namespace sparvel::board {

namespace {

using morvane::ByteReader;
using morvane::ByteWriter;

// The longest request is a card write of up to 65532 data bytes.
constexpr size_t kRequestBufferSize = 0x10000;

// Builds an answer of the given type. Without a fill function the payload stays empty, as it does
// for NULL_MOVE.
Answer make(uint8_t type, const std::function<void(ByteWriter&)>& fill = {}) {
    Answer a{type, {}};
    if (fill) {
        // The writer is bound to the answer's own payload, so what fill writes ends up in the
        // answer that is returned.
        ByteWriter w(a.payload);
        fill(w);
    }
    return a;
}

// Maps the machine's queueing result to its answer. Accepted gives a short acknowledgement, a full
// buffer gives the longer status answer, and a null move gives a NULL_MOVE with no payload.
Answer acknowledge(BoardMachine& m, Acceptance result) {
    switch (result) {
    case Acceptance::Accepted:
        return commandAccepted(m);
    case Acceptance::BufferFull:
        return bufferFull(m);
    case Acceptance::NullMove:
        return make(NULL_MOVE);
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // three; it answers as a null move.
    return make(NULL_MOVE);
}

// Fills every element of the vector with a signed 32-bit value, read in order, so the payload must
// hold one value per element.
StepVector readSteps(ByteReader& in) {
    StepVector v;
    for (auto& x : v)
        x = in.i32();
    return v;
}

using Handler = std::optional<Answer> (*)(BoardProtocol&, ByteReader&);

// A request's handler; its payload's length is checked by the request's layout
// (controller_library/request_layouts.h).
struct Request {
    // Compared with the frame's type byte; find_if in handle() takes the first entry that matches.
    uint8_t code;
    // Called only after the payload size has passed; a nullopt result means no answer is sent.
    Handler handler;
};

// A handler that needs only the machine.
template <std::optional<Answer> (*H)(BoardMachine&, ByteReader&)>
std::optional<Answer> onMachine(BoardProtocol& board, ByteReader& in) {
    // The template parameter makes each instantiation its own function, so it fits as a plain
    // function pointer in the constexpr table.
    return H(board.machine(), in);
}

// Queued commands: into the buffer, answered with the acknowledgement.
std::optional<Answer> onMove(BoardMachine& m, ByteReader& in) {
    // Link moves are read with kLinkAxes values, while card records in card_program.cpp carry
    // five.
    return acknowledge(m, m.queue(readMove(in, kLinkAxes)));
}

// The arc's eleven values: X, Y, Z target, centre X, Y, speed, end speed, two
// flag bytes and two spare values. The board runs it as a straight move to its
// end point; nothing in the system sends arcs.
std::optional<Answer> onArc(BoardMachine& m, ByteReader& in) {
    MoveCommand c;
    // The current position seeds the target, so every axis past Z stays where it is.
    StepVector now = m.status().position;
    c.target = now;
    c.target[0] = in.i32();
    c.target[1] = in.i32();
    c.target[2] = in.i32();
    // Centre X and Y are read only to step past them.
    in.i32();
    in.i32();
    c.speed = in.i32();
    c.endSpeed = in.i32();
    // The flag bytes and spare values after the end speed are never read; the size was already
    // checked in handle().
    return acknowledge(m, m.queue(c));
}

std::optional<Answer> onBacklash(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readBacklash(in, kLinkAxes)));
}

std::optional<Answer> onOutputs(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readOutputs(in)));
}

std::optional<Answer> onAcceleration(BoardMachine& m, ByteReader& in) {
    // One signed 32-bit value is the whole payload.
    return acknowledge(m, m.queue(AccelerationCommand{in.i32()}));
}

std::optional<Answer> onHome(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readHome(in)));
}

std::optional<Answer> onAnalogOutput(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(AnalogOutputCommand{in.u8()}));
}

std::optional<Answer> onDelay(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(DelayCommand{in.i32()}));
}

// No payload is read; the pause is queued like any other command.
std::optional<Answer> onProgramPause(BoardMachine& m, ByteReader&) {
    return acknowledge(m, m.queue(ProgramPauseCommand{}));
}

std::optional<Answer> onProbe(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readProbe(in)));
}

std::optional<Answer> onTool(BoardMachine& m, ByteReader& in) {
    // The tool number is one 16-bit value.
    return acknowledge(m, m.queue(ToolCommand{in.u16()}));
}

std::optional<Answer> onWaitInput(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readWaitInput(in)));
}

std::optional<Answer> onOrigin(BoardMachine& m, ByteReader& in) {
    return acknowledge(m, m.queue(readOrigin(in, kLinkAxes)));
}

std::optional<Answer> onEnableThc(BoardMachine& m, ByteReader& in) {
    // The queued form of torch height control: it takes effect in buffer order, unlike
    // CM_THC_ENABLE, which acts at once.
    return acknowledge(m, m.queue(TorchHeightCommand{in.u8()}));
}

std::optional<Answer> onSetPosition(BoardMachine& m, ByteReader& in) {
    // Replaces the position with a full step vector once the buffer reaches this command.
    return acknowledge(m, m.queue(SetPositionCommand{readSteps(in)}));
}

// Immediate commands: act at once, answered with the acknowledgement.
template <void (*Act)(BoardMachine&, ByteReader&)>
std::optional<Answer> immediate(BoardMachine& m, ByteReader& in) {
    // The action runs first, so the acknowledgement reports the buffer count and state after it,
    // for example after a stop.
    Act(m, in);
    return commandAccepted(m);
}

void doStop(BoardMachine& m, ByteReader&) {
    m.stop();
}
void doPause(BoardMachine& m, ByteReader&) {
    m.pause();
}
void doRestart(BoardMachine& m, ByteReader&) {
    m.restart();
}
void doReset(BoardMachine& m, ByteReader&) {
    m.reset();
}
void doJog(BoardMachine& m, ByteReader& in) {
    // Axis, frequency and distance are read into locals because C++ leaves the order of argument
    // evaluation unspecified, and the bytes must be taken in this order.
    uint8_t axis = in.u8();
    int32_t frequency = in.i32();
    int32_t distance = in.i32();
    m.jog(axis, frequency, distance);
}
void doOverride(BoardMachine& m, ByteReader& in) {
    m.setFeedOverride(in.u8());
}
void doOutputsNow(BoardMachine& m, ByteReader& in) {
    // The first byte is read into a local before the call for the same reason: both arguments come
    // from the reader.
    uint8_t bits = in.u8();
    m.setOutputsNow(bits, in.u8());
}
void doAnalogNow(BoardMachine& m, ByteReader& in) {
    m.setAnalogOutputNow(in.u8());
}
void doSpindleOverride(BoardMachine& m, ByteReader& in) {
    m.setSpindleOverride(in.u8());
}
void doThcNow(BoardMachine& m, ByteReader& in) {
    // Any non-zero byte turns torch height control on.
    m.setTorchHeightControl(in.u8() != 0);
}
void doScanConfig(BoardMachine& m, ByteReader& in) {
    // startScan copies whatever configuration is stored when it runs, so this must come before
    // CM_DO_3DSCAN.
    m.setScanConfig(morvane::decodeScanConfig(in));
}
void doStartScan(BoardMachine& m, ByteReader&) {
    // startScan does nothing unless the machine is idle, and a raster with no points raises only
    // EV_END_SCAN; the answer is an acceptance in every case.
    m.startScan();
}

// Readings.
std::optional<Answer> onGetPosition(BoardMachine& m, ByteReader&) {
    // The status snapshot and the event are taken together before the payload is written. The
    // payload is four bytes per position value, then two for the buffer count, then eight single
    // bytes.
    BoardStatus s = m.status();
    uint8_t event = m.takeEvent();
    return make(GET_POSITION, [&](ByteWriter& w) {
        for (int32_t p : s.position)
            w.i32(p);
        w.u16(s.commandsInBuffer);
        w.u8(static_cast<uint8_t>(s.state));
        w.u8(s.override);
        w.u8(s.outputs);
        w.u8(s.inputs);
        w.u8(event);
        w.u8(s.directions);
        w.u8(s.analogOutput);
        w.u8(s.thc);
    });
}

std::optional<Answer> onReadInputs(BoardMachine& m, ByteReader&) {
    // The payload is three input bytes, four 16-bit analog readings and a torch height byte: 3 + 8
    // + 1 = 12 bytes.
    return make(SEND_INPUT, [&](ByteWriter& w) {
        w.u8(m.inputs());
        w.u8(m.homeInputs());
        w.u8(m.controlInputs());
        for (int i = 0; i < 4; ++i)
            w.u16(m.analogInput(i));
        w.u8(m.torchHeightControl() ? 1 : 0);
    });
}

std::optional<Answer> onReadProbe(BoardMachine& m, ByteReader&) {
    ProbeResult p = m.probe();
    return make(SEND_PROBE, [&](ByteWriter& w) {
        // Every probe position value is followed by one byte, 1 when the result is valid.
        for (int32_t v : p.position)
            w.i32(v);
        w.u8(p.valid ? 1 : 0);
    });
}

std::optional<Answer> onVersion(BoardMachine& m, ByteReader&) {
    return make(SEND_VER, [&](ByteWriter& w) {
        // The characters go out with no length field and no terminator; the frame's length marks
        // the end.
        for (char ch : m.version())
            w.u8(static_cast<uint8_t>(ch));
    });
}

std::optional<Answer> onReadScanData(BoardMachine& m, ByteReader&) {
    ScanBlock block = m.takeScanBlock();
    return make(SEND_SCAN_DATA, [&](ByteWriter& w) {
        // Each point takes 12 bytes, so a block of 40 points comes to 480 bytes.
        for (const TScanDataPoint& p : block) {
            w.i32(p.x);
            w.i32(p.y);
            w.i32(p.z);
        }
    });
}

std::optional<Answer> onReadSpindle(BoardMachine& m, ByteReader&) {
    return make(SEND_SPINDLE, [&](ByteWriter& w) {
        w.u8(m.analogOutput());
        w.u8(m.spindleOverride());
    });
}

// Configuration.
std::optional<Answer> onStoreConfig(BoardMachine& m, ByteReader& in) {
    // The flag byte, the guard word and the whole configuration are all read before the guard is
    // checked.
    bool inFlash = in.u8() != 0;
    uint16_t guard = in.u16();
    TConfigData config = morvane::decodeConfigData(in);
    if (guard != kConfigGuardWord) {
        // Refused: the answer shows the configuration that stays active.
        return make(SEND_CONFIG, [&](ByteWriter& w) { morvane::encodeConfigData(m.config(), w); });
    }
    // The configuration is stored only when the guard word matches, and the inFlash byte chooses
    // where it goes.
    m.storeConfig(config, inFlash);
    return commandAccepted(m);
}

std::optional<Answer> onGetConfig(BoardMachine& m, ByteReader&) {
    return make(SEND_CONFIG, [&](ByteWriter& w) { morvane::encodeConfigData(m.config(), w); });
}

std::optional<Answer> onConfigMatch(BoardMachine& m, ByteReader&) {
    // A mismatch answers with the buffer-full answer; there is no answer type of its own for it.
    return m.configStore().matches() ? commandAccepted(m) : bufferFull(m);
}

// Card requests take the whole protocol rather than only the machine, because they need the card
// and the upload state.
constexpr std::array kRequests = {
    Request{CM_MOVE, onMachine<onMove>},
    Request{CM_SET_OUTPUT, onMachine<onOutputs>},
    Request{CM_SET_ACCEL, onMachine<onAcceleration>},
    Request{CM_HOME, onMachine<onHome>},
    Request{CM_RESET, onMachine<immediate<doReset>>},
    Request{CM_SET_DAC, onMachine<onAnalogOutput>},
    Request{CM_DELAY, onMachine<onDelay>},
    Request{CM_READ_INPUT, onMachine<onReadInputs>},
    Request{CM_STOP, onMachine<immediate<doStop>>},
    Request{CM_PAUSE, onMachine<immediate<doPause>>},
    Request{CM_RESTART, onMachine<immediate<doRestart>>},
    Request{CM_GETPOS, onMachine<onGetPosition>},
    Request{CM_MOVE_ARCW, onMachine<onArc>},
    Request{CM_SET_OUTPUT_I, onMachine<immediate<doOutputsNow>>},
    Request{CM_JOG_AXIS, onMachine<immediate<doJog>>},
    Request{CM_SET_OVERRIDE, onMachine<immediate<doOverride>>},
    Request{CM_STORE_CONFIG, onMachine<onStoreConfig>},
    Request{CM_GET_CONFIG, onMachine<onGetConfig>},
    Request{CM_SET_POSITION, onMachine<onSetPosition>},
    Request{CM_GET_VERSION, onMachine<onVersion>},
    Request{CM_PRG_PAUSE, onMachine<onProgramPause>},
    Request{CM_SET_DACI, onMachine<immediate<doAnalogNow>>},
    Request{CM_SET_SPINDLE_OVERRIDE, onMachine<immediate<doSpindleOverride>>},
    Request{CM_PROBE, onMachine<onProbe>},
    Request{CM_READ_PROBE, onMachine<onReadProbe>},
    Request{CM_SEL_TOOL, onMachine<onTool>},
    Request{CM_WAIT_INPUT, onMachine<onWaitInput>},
    Request{CM_SCAN_CONFIG, onMachine<immediate<doScanConfig>>},
    Request{CM_SET_ORIGIN, onMachine<onOrigin>},
    Request{CM_MOVE_BACKLASH, onMachine<onBacklash>},
    Request{CM_DO_3DSCAN, onMachine<immediate<doStartScan>>},
    Request{CM_READ_SCAN_DATA, onMachine<onReadScanData>},
    Request{CM_READ_SPINDLE, onMachine<onReadSpindle>},
    Request{CM_CONFIG_MATCH, onMachine<onConfigMatch>},
    Request{CM_ENABLE_THC, onMachine<onEnableThc>},
    Request{CM_THC_ENABLE, onMachine<immediate<doThcNow>>},
    Request{CM_GET_SD_INFO, onCardInfo},
    Request{CM_FIND_FIRST, onFindFirst},
    Request{CM_FIND_NEXT, onFindNext},
    Request{CM_CHDIR, onChangeFolder},
    Request{CM_FOPEN, onOpenFile},
    Request{CM_FCLOSE, onCloseFile},
    Request{CM_FREAD, onReadBytes},
    Request{CM_READFSEC, onReadSectors},
    Request{CM_FREE_DISK, onFreeSpace},
    Request{CM_REMOVE, onRemove},
    Request{CM_MDIR, onMakeFolder},
    Request{CM_SETCLOCK, onSetClock},
    Request{CM_FWRITE, onWriteBytes},
    Request{CM_FWRITEFSEC, onWriteSectors},
    Request{CM_START_FROM_SD, onStartFromCard},
    Request{CM_REPROGRAM_FIRMWARE, onReprogram},
};

} // namespace

Answer commandAccepted(const BoardMachine& machine) {
    // The payload is the buffer count (16-bit), the state and the override: 4 bytes.
    BoardStatus s = machine.status();
    return make(COMMAND_ACCEPTED, [&](ByteWriter& w) {
        w.u16(s.commandsInBuffer);
        w.u8(static_cast<uint8_t>(s.state));
        w.u8(s.override);
    });
}

Answer bufferFull(const BoardMachine& machine) {
    BoardStatus s = machine.status();
    // Unlike the acknowledgement, this carries the position and the I/O bytes but no buffer count.
    return make(BUFFER_FULL, [&](ByteWriter& w) {
        for (int32_t p : s.position)
            w.i32(p);
        w.u8(static_cast<uint8_t>(s.state));
        w.u8(s.override);
        w.u8(s.outputs);
        w.u8(s.inputs);
        w.u8(s.thc);
    });
}

Answer cardRefused() {
    // 0xFF read as a signed byte is -1.
    return make(COMMAND_EXEC, [](ByteWriter& w) { w.u8(0xFF); });
}

BoardProtocol::BoardProtocol(BoardMachine& machine, SdCard& card, FirmwareOptions firmware)
    : machine_(machine), card_(card), firmware_(firmware), receiver_(0xFF, kRequestBufferSize) {}

void BoardProtocol::resetLink() {
    // Only link state is dropped; a restart under way keeps its deadline.
    receiver_.reset();
    upload_.reset();
}

void BoardProtocol::expectSectorData(uint8_t handle, size_t sectors) {
    // The upload waits for sectors × kCardSectorSize raw bytes, and any earlier pending upload is
    // replaced.
    upload_ = Upload{handle, sectors * kCardSectorSize, {}};
}

void BoardProtocol::beginRestart() {
    // The firmware version is read from the card only after the card restarts. When the card has
    // none, the optional stays empty and the old version is kept.
    machine_.reset();
    card_.restart();
    upload_.reset();
    restartVersion_ = firmwareVersionOnCard(card_);
    restartAtMs_ = machine_.nowMs() + firmware_.restartSilenceMs;
}

bool BoardProtocol::silentForRestart() {
    if (!restartAtMs_)
        return false;
    // Before the deadline every caller is told to stay silent.
    if (machine_.nowMs() < *restartAtMs_)
        return true;
    restartAtMs_.reset();
    // The receiver is cleared again so that no bytes left over from before the restart start a
    // frame.
    receiver_.reset();
    if (restartVersion_)
        machine_.setVersion(*restartVersion_);
    // The configuration stored in flash replaces the one in use, as it would after power-up.
    machine_.configStore().reloadFromFlash();
    // The restart is complete, so the request that caused this check is served.
    return false;
}

std::optional<Answer> BoardProtocol::handle(uint8_t type, std::span<const uint8_t> payload) {
    if (trace_)
        trace_(machine_.nowMs(), describeRequest(type, payload));
    auto it = std::find_if(kRequests.begin(), kRequests.end(),
                           [&](const Request& r) { return r.code == type; });
    const morvane::RequestLayout* layout = morvane::requestLayout(type);
    // A fixed layout needs exactly payloadSize bytes and a varying one at least that many. With a
    // size of 4, a fixed layout takes only 4 bytes, while a varying one takes 4 or 4000.
    bool sizeOk = it != kRequests.end() && layout &&
                  (layout->sizeVaries ? payload.size() >= layout->payloadSize
                                      : payload.size() == layout->payloadSize);
    // Because of short-circuiting, a malformed request never triggers the restart check. Requests
    // that arrive during silence are counted as ignored.
    if (!sizeOk || silentForRestart()) {
        ++ignored_;
        return std::nullopt;
    }
    ByteReader in(payload);
    // it is valid here because sizeOk required a table entry.
    return it->handler(*this, in);
}

std::vector<uint8_t> BoardProtocol::receive(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    // Bytes that arrive during the silence are dropped, not kept for later.
    if (silentForRestart())
        return out; // a restarting board reads nothing
    while (!bytes.empty()) {
        if (upload_) {
            // Only the bytes still missing are taken, and the rest go on as frames. With 1024
            // expected, 1000 held and 50 arriving, 24 are taken and 26 are left.
            size_t take = std::min(bytes.size(), upload_->expected - upload_->data.size());
            upload_->data.insert(upload_->data.end(), bytes.begin(), bytes.begin() + take);
            bytes = bytes.subspan(take);
            if (upload_->data.size() < upload_->expected)
                break;
            // The upload is moved out and cleared before finishing it, so a new upload set up
            // while finishing is not wiped out afterwards.
            Upload done = std::move(*upload_);
            upload_.reset();
            if (auto answer = finishSectorUpload(*this, done.handle, done.data)) {
                auto frame = morvane::buildFrame(answer->type, answer->payload);
                out.insert(out.end(), frame.begin(), frame.end());
            }
            continue;
        }
        // The receiver may stop at the end of a frame. The bytes after it go round the loop again
        // and become upload data if that frame's answer asked for sectors.
        size_t used = receiver_.feed(bytes);
        bytes = bytes.subspan(used);
        if (!receiver_.frameComplete())
            continue;
        // The flag is cleared before handling, so it does not report the same frame again on the
        // next pass.
        receiver_.clearFrameComplete();
        if (auto answer = handle(receiver_.type(), receiver_.payload())) {
            auto frame = morvane::buildFrame(answer->type, answer->payload);
            out.insert(out.end(), frame.begin(), frame.end());
        }
    }
    return out;
}

} // namespace sparvel::board
