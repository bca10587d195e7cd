/*
 * FakeBoard stands in for the board port: each library call is appended to calls as text, answers
 * come from public fields a test sets beforehand, and moves, outputs, stops and resets change what
 * later reads return. FakeHost stands in for the main window: it counts message pumps and marker
 * clears, keeps homed flags and origins, and hands out each override flag once. ControllerRig
 * builds both, with a temporary folder, machine state, configuration store, event log and virtual
 * clock, into one TControllerCom. ControllerFixture marks that controller connected and adds
 * setStatus for the stored board status.
 */
#pragma once
// Doubles for the controller object's tests: a scripted board that records every
// library call as a line of text, and a main window that records what it is
// told. A fixture wires them to a fresh machine state, configuration and log.

#include "config/configuration_store.h"
#include "machine/board_port.h"
#include "machine/controller_com.h"
#include "machine/controller_host.h"
#include "machine/event_log.h"
#include "machine/machine_state.h"
#include "platform/clock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_event_log.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace sparvel::test {

// Joins the values in decimal with commas, e.g. {3, 1, 2500} gives "3,1,2500" and an empty list
// gives "". Taking long long makes uint8_t arguments print as numbers.
inline std::string joinArgs(std::initializer_list<long long> args) {
    std::string text;
    for (long long a : args) {
        if (!text.empty())
            text += ",";
        text += std::to_string(a);
    }
    return text;
}

// A board behind the port. Each call is written to `calls` as "Name(args)".
// Status reads return the states queued in `readStates` one by one, then
// `restState`; a read whose queued state is nullopt fails.
class FakeBoard : public BoardPort {
public:
    std::vector<std::string> calls;

    // Connection.
    bool present = true;
    // What MVOpenUSB returns.
    int32_t openResult = TC_OK;
    // What MVGetUSBController returns; GetUpdatePosition reads no position when it is false.
    bool attached = true;
    // Copied into the answer of MVUSBCheck only while present is true.
    std::string serial = "SIM0001";

    // Version: one entry per request; nullopt is no answer. When empty: no answer.
    std::deque<std::optional<std::array<char, 4>>> versionAnswers;

    // Configuration block.
    TConfigData boardBlock{};
    // False makes MVReadConfig fail and leave the caller's block untouched.
    bool readAnswers = true;
    // False makes MVStoreConfig fail and leave boardBlock as it was.
    bool storeAnswers = true;
    // The match that MVConfigMatch reports, as 1 or 0.
    bool flashMatches = false;

    // Motion and state.
    std::deque<std::optional<TControllerStatus>> readStates;
    // The answer once readStates is empty. MVStop sets it to csStop and MVReset to csIdle, so
    // later reads follow those calls.
    TControllerStatus restState = TControllerStatus::csIdle;
    // Updated only by accepted moves, and returned by every successful read.
    TPosition boardPosition{};
    // Returned as Directions by MVJogAxis, standing for the board's record of each axis's last
    // direction.
    uint8_t directionsAfterJog = 0;
    // When false, MVHomeAxis fails; see homeRefusal for how it answers.
    bool homeAccepted = true;
    // With homeAccepted false: the board's refusal (ErrNo) from a stopped
    // board, or 0 for no answer at all.
    int32_t homeRefusal = 0;
    // False makes MVMoveXYZABC fail and leave boardPosition unchanged.
    bool moveAccepted = true;
    // Runs on every status read before the answer is filled (a test may stop
    // the board, unplug it...).
    std::function<void()> onRead;

    // Outputs and overrides.
    uint8_t outbits = 0;

    // Records the requested length and fills the serial only when present is true.
    bool MVUSBCheck(ShortString* s, int32_t maxLength) override {
        calls.push_back("MVUSBCheck(" + std::to_string(maxLength) + ")");
        if (present)
            *s = makeShortString(serial);
        return present;
    }
    int32_t MVOpenUSB() override {
        calls.push_back("MVOpenUSB()");
        return openResult;
    }
    bool MVGetUSBController() override {
        calls.push_back("MVGetUSBController()");
        return attached;
    }
    int32_t MVCloseUSB() override {
        calls.push_back("MVCloseUSB()");
        return TC_OK;
    }
    // ErrNo is cleared first, and one queued answer is used per call. An empty queue or a nullopt
    // entry sets ER_USB_TIMEOUT and fails; otherwise the four characters are written.
    bool MVGetVersion(char* v1, char* v2, char* v3, char* v4, MVCInfo* info) override {
        calls.push_back("MVGetVersion()");
        info->ErrNo = 0;
        std::optional<std::array<char, 4>> answer;
        if (!versionAnswers.empty()) {
            answer = versionAnswers.front();
            versionAnswers.pop_front();
        }
        if (!answer) {
            info->ErrNo = ER_USB_TIMEOUT;
            return false;
        }
        *v1 = (*answer)[0];
        *v2 = (*answer)[1];
        *v3 = (*answer)[2];
        *v4 = (*answer)[3];
        return true;
    }
    bool MVReadConfig(TConfigData* config, MVCInfo*) override {
        calls.push_back("MVReadConfig()");
        if (!readAnswers)
            return false;
        *config = boardBlock;
        return true;
    }
    // The stored block becomes what later reads return; the flash flag is logged as 0 or 1.
    bool MVStoreConfig(const TConfigData& config, bool flash, MVCInfo*) override {
        calls.push_back("MVStoreConfig(" + std::to_string(flash) + ")");
        if (!storeAnswers)
            return false;
        boardBlock = config;
        return true;
    }
    bool MVConfigMatch(MVBoolean* match, MVCInfo*) override {
        calls.push_back("MVConfigMatch()");
        *match = flashMatches ? 1 : 0;
        return true;
    }
    // The status is always set to csHoming. Only a refusal with an ErrNo turns it to csStop; with
    // homeRefusal 0, a refusal leaves ErrNo untouched, which the controller sees as no answer.
    bool MVHomeAxis(uint8_t axisBits, uint8_t dirBits, int32_t speed, uint8_t divider,
                    uint8_t delay, MVCInfo* info) override {
        calls.push_back("MVHomeAxis(" + joinArgs({axisBits, dirBits, speed, divider, delay}) + ")");
        info->MStatus = TControllerStatus::csHoming;
        if (!homeAccepted && homeRefusal != 0) {
            info->ErrNo = homeRefusal;
            info->MStatus = TControllerStatus::csStop;
        }
        return homeAccepted;
    }
    bool MVMoveXYZABC(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                      int32_t speed, int32_t endSpeed, uint8_t flags, MVCInfo*) override {
        calls.push_back("MVMoveXYZABC(" + joinArgs({x, y, z, a, b, c, speed, endSpeed, flags}) +
                        ")");
        if (moveAccepted)
            boardPosition = TPosition{x, y, z, a, b, c};
        return moveAccepted;
    }
    bool MVJogAxis(uint8_t axis, int32_t frequency, int32_t distance, MVCInfo* info) override {
        calls.push_back("MVJogAxis(" + joinArgs({axis, frequency, distance}) + ")");
        info->Directions = directionsAfterJog;
        return true;
    }
    bool MVBacklashMove(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c,
                        int32_t speed, MVCInfo*) override {
        calls.push_back("MVBacklashMove(" + joinArgs({x, y, z, a, b, c, speed}) + ")");
        return true;
    }
    // onRead runs first, so it can queue or change the answer. A nullopt fails the read without
    // touching info; otherwise status, position and outputs are filled.
    bool MVGetPosition(MVCInfo* info) override {
        calls.push_back("MVGetPosition()");
        if (onRead)
            onRead();
        std::optional<TControllerStatus> state = restState;
        if (!readStates.empty()) {
            state = readStates.front();
            readStates.pop_front();
        }
        if (!state)
            return false;
        info->MStatus = *state;
        info->Position = boardPosition;
        info->outbits = outbits;
        return true;
    }
    bool MVPause(MVCInfo* info) override {
        return record("MVPause()", info, TControllerStatus::csPause);
    }
    bool MVRestart(MVCInfo* info) override {
        return record("MVRestart()", info, TControllerStatus::csExecute);
    }
    // Stop and reset also change restState, unlike pause and restart, whose status shows only in
    // their own answer.
    bool MVStop(MVCInfo* info) override {
        restState = TControllerStatus::csStop;
        return record("MVStop()", info, TControllerStatus::csStop);
    }
    bool MVReset(MVCInfo* info) override {
        restState = TControllerStatus::csIdle;
        return record("MVReset()", info, TControllerStatus::csIdle);
    }
    bool MVReadInputs(MVCInfo* info) override {
        calls.push_back("MVReadInputs()");
        info->inbits = 0x5A;
        return true;
    }
    bool MVGetSpindleValues(uint8_t* dac, uint8_t* sov, MVCInfo*) override {
        calls.push_back("MVGetSpindleValues()");
        *dac = 77;
        *sov = 88;
        return true;
    }
    bool MVSetOutputsI(uint8_t bits, uint8_t mask, MVCInfo* info) override {
        calls.push_back("MVSetOutputsI(" + joinArgs({bits, mask}) + ")");
        // Only the masked bits change: outbits 0b0101 with bits 2 and mask 3 gives 0b0100 | 0b10 =
        // 0b0110.
        outbits = static_cast<uint8_t>((outbits & ~mask) | (bits & mask));
        info->outbits = outbits;
        return true;
    }
    bool MVSetFeedOverride(uint8_t value, MVCInfo*) override {
        calls.push_back("MVSetFeedOverride(" + std::to_string(value) + ")");
        return true;
    }
    bool MVSetSpindleOverride(uint8_t value, MVCInfo) override {
        calls.push_back("MVSetSpindleOverride(" + std::to_string(value) + ")");
        return true;
    }
    bool MVSetDAC(uint8_t value, MVCInfo) override {
        calls.push_back("MVSetDAC(" + std::to_string(value) + ")");
        return true;
    }
    bool MVSetTHC(uint8_t on, MVCInfo) override {
        calls.push_back("MVSetTHC(" + std::to_string(on) + ")");
        return true;
    }
    // The last block passed to MVScanConfig, kept for comparison.
    TScanConfig lastScan{};
    bool MVScanConfig(const TScanConfig& config, MVCInfo*) override {
        calls.push_back("MVScanConfig()");
        lastScan = config;
        return true;
    }
    bool MVDo3DScan(MVCInfo*) override {
        calls.push_back("MVDo3DScan()");
        return true;
    }
    bool scanAnswers = true;
    // Point i is filled as (i, 2i, 3i). A refusal returns before writing, so the caller's points
    // stay as they were.
    bool MVReadScanData(TScanDataPoint* points, int32_t count, MVCInfo*) override {
        calls.push_back("MVReadScanData(" + std::to_string(count) + ")");
        if (!scanAnswers)
            return false;
        for (int32_t i = 0; i < count; ++i)
            points[i] = TScanDataPoint{i, 2 * i, 3 * i};
        return true;
    }

    // The calls whose name starts with `prefix`.
    std::vector<std::string> callsOf(const std::string& prefix) const {
        // rfind at position 0 matches only a prefix, so "MVSet" would pick every MVSet call.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    // The calls other than status reads.
    std::vector<std::string> commands() const {
        // Drops only the exact text "MVGetPosition()", because how many reads happen depends on
        // the read hooks.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "MVGetPosition()")
                out.push_back(c);
        return out;
    }

private:
    // Logs the call and reports the given status, with no failure path.
    bool record(const char* call, MVCInfo* info, TControllerStatus state) {
        calls.push_back(call);
        info->MStatus = state;
        return true;
    }
};

class FakeHost : public ControllerHost {
public:
    int32_t overrideValue = 100;
    bool overrideChanged = false;
    int32_t soverrideValue = 100;
    bool sOverrideChanged = false;
    // Raised by setHomed; at() throws for an axis outside 0 to 5.
    std::array<bool, 6> homed{};
    int messagePumps = 0;
    // Runs on each pump, which the controller does on every status read. Tests use it to press
    // stop or drop the connection partway through a run.
    std::function<void()> onMessages;
    int markerClears = 0;
    std::vector<std::pair<TNCPosition, int32_t>> origins;
    double spindleSpeed = 0;

    int32_t OverrideValue() override { return overrideValue; }
    // Returns the flag and clears it, so each raised change is handed out once.
    bool takeOverrideChanged() override { return std::exchange(overrideChanged, false); }
    int32_t SoverrideValue() override { return soverrideValue; }
    bool takeSOverrideChanged() override { return std::exchange(sOverrideChanged, false); }
    void raiseSOverrideChanged() override { sOverrideChanged = true; }
    void setHomed(int axis) override { homed.at(axis) = true; }
    void processMessages() override {
        ++messagePumps;
        if (onMessages)
            onMessages();
    }
    void clearLineMarkers() override { ++markerClears; }
    void setCurrentOrigin(const TNCPosition& origin, int32_t coSys) override {
        origins.emplace_back(origin, coSys);
    }
    double currentSpindleSpeed() override { return spindleSpeed; }
};

using test_support::TempFolder;

// A controller object on a fake board, in a program folder of its own.
struct ControllerRig {
    // Members are built in declaration order: the folder comes first because config and log use
    // its path, and com comes last because it refers to all the others.
    TempFolder folder;
    MachineState state;
    ConfigurationStore config{folder.str()};
    FakeBoard board;
    FakeHost host;
    EventLog log = test_support::fixedTimeEventLog(folder.str());
    VirtualClock clock;
    TControllerCom com{ControllerComContext{state, config, board, host, log, clock}};

    std::vector<std::string> logLines() const { return test_support::logTexts(log); }
};

// The same, connected.
struct ControllerFixture : ::testing::Test, ControllerRig {
    // Only marks the state connected; the fake board itself is always present.
    ControllerFixture() { state.USBConnected = true; }

    // Changes only MStatus in the stored info, keeping its other fields, and calls no board.
    void setStatus(TControllerStatus status) {
        MVCInfo info = state.CInfo();
        info.MStatus = status;
        state.setCInfo(info);
    }
};

} // namespace sparvel::test
