// The polling thread: its rhythm, when it may read the board, override
// sliders, board events, the program file watch and its shut-down.

#include "run_test_support.h"

#include "machine/polling_thread.h"
#include "tests/support/queued_dispatcher.h"
#include "tests/support/test_event_log.h"

#include <fstream>
#include <mutex>
#include <thread>

namespace sparvel::test {
namespace {

using CS = TControllerStatus;
namespace fs = std::filesystem;

class PollHost : public PollingHost {
public:
    std::atomic<bool> running{false}, homing{false}, scanning{false}, simOn{false};
    std::string isoFileName;
    std::vector<std::string> calls;
    int32_t overrideValue = 100;
    bool overrideChanged = false;
    int32_t soverrideValue = 100;
    bool sOverrideChanged = false;
    bool runEnabled = true;
    int32_t pointsPerRead = 40;

    bool Running() override { return running; }
    bool Homing() override { return homing; }
    bool Scanning() override { return scanning; }
    bool SimON() override { return simOn; }
    std::string programFileName() override { return isoFileName; }
    void showLightsAndButtons() override { calls.push_back("showLightsAndButtons"); }
    int32_t OverrideValue() override { return overrideValue; }
    bool OverrideChanged() override { return overrideChanged; }
    void setOverrideValue(int32_t value, bool slider) override {
        overrideValue = value;
        calls.push_back("setOverrideValue(" + joinArgs({value, slider}) + ")");
    }
    int32_t SoverrideValue() override { return soverrideValue; }
    bool SOverrideChanged() override { return sOverrideChanged; }
    void setSoverrideValue(int32_t value) override {
        soverrideValue = value;
        calls.push_back("setSoverrideValue(" + std::to_string(value) + ")");
    }
    void showPosition() override { calls.push_back("showPosition"); }
    void programFileChanged() override { calls.push_back("FileChanged"); }
    void HomeExternal(int axis) override {
        calls.push_back("HomeExternal(" + std::to_string(axis) + ")");
    }
    bool RunActionEnabled() override { return runEnabled; }
    void RunPExecute() override { calls.push_back("RunPExecute"); }
    void ExternalZero(int axis) override {
        calls.push_back("ExternalZero(" + std::to_string(axis) + ")");
    }
    int32_t AddPointsToScan() override {
        calls.push_back("AddPointsToScan");
        return pointsPerRead;
    }
    void NewAcquiredSample(int32_t added) override {
        calls.push_back("NewAcquiredSample(" + std::to_string(added) + ")");
    }
    void SaveScan() override { calls.push_back("SaveScan"); }
    void boardSilent() override { calls.push_back("boardSilent"); }
    // Runs first when the board is handed back (a late drop, say).
    std::function<void()> onReturned;
    MachineState* state = nullptr;
    void boardReturned(BoardReturn how) override {
        calls.push_back(how == BoardReturn::Stopped      ? "boardReturned stopped"
                        : how == BoardReturn::CameToRest ? "boardReturned at rest after moving"
                                                         : "boardReturned");
        if (onReturned)
            std::exchange(onReturned, {})();
        // The main window takes up a board whose link is open.
        if (state != nullptr && state->USBConnected)
            state->CommStatus = TSparvelComm::ccConnected;
    }

    // The calls other than the ones every pass makes.
    std::vector<std::string> notable() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c != "showLightsAndButtons" && c != "showPosition")
                out.push_back(c);
        return out;
    }
};

// A board that reports a queued event with its next status read. A failed
// read leaves the record's event as it was, as the library does.
class EventBoard : public FakeBoard {
public:
    uint8_t nextEvent = 0;
    bool spindleSilent = false; // the spindle values get no answer
    bool MVGetSpindleValues(uint8_t* dac, uint8_t* sov, MVCInfo* info) override {
        if (spindleSilent) {
            calls.push_back("MVGetSpindleValues()");
            *dac = *sov = 0; // what a read that got nothing may leave
            return false;
        }
        return FakeBoard::MVGetSpindleValues(dac, sov, info);
    }
    std::atomic<int> statusReads{0}; // counted where any thread may look
    bool MVGetPosition(MVCInfo* info) override {
        ++statusReads;
        const bool read = FakeBoard::MVGetPosition(info);
        if (read)
            info->Event = std::exchange(nextEvent, 0);
        return read;
    }
    // Runs while a feed override is on its way, before the board answers
    // with the value it took.
    std::function<void()> duringFeedOverride;
    bool MVSetFeedOverride(uint8_t value, MVCInfo* info) override {
        FakeBoard::MVSetFeedOverride(value, info);
        if (duringFeedOverride)
            duringFeedOverride();
        info->OvrVal = value;
        return true;
    }
};

struct PollRig {
    TempFolder folder;
    MachineState state;
    ConfigurationStore config{folder.str()};
    EventBoard board;
    FakeHost host;
    PollHost pollHost;
    EventLog log = test_support::fixedTimeEventLog(folder.str());
    VirtualClock clock{100000};
    TControllerCom com{ControllerComContext{state, config, board, host, log, clock}};
    CheckingDispatcher dispatcher{state};
    PollingThread poller{PollingContext{state, com, config, pollHost, clock}, dispatcher};

    PollRig() {
        pollHost.state = &state;
        state.USBConnected = true;
        state.CommStatus = TSparvelComm::ccConnected;
        // The board's feed override knob stands where the window's slider does.
        MVCInfo info = state.CInfo();
        info.OvrVal = pollHost.overrideValue;
        state.setCInfo(info);
    }
    // One pass and its pause, as the thread runs them.
    uint32_t step() {
        const uint32_t pause = poller.pass();
        clock.advance(pause);
        return pause;
    }
};

struct PollingTest : ::testing::Test, PollRig {};

TEST_F(PollingTest, ABoardThatStopsAnsweringIsReportedSilentOnceAfterTwoSeconds) {
    // Hung, though still attached: every status read fails.
    auto silence = [&] { board.readStates.assign(1000, std::nullopt); };
    auto answer = [&] { board.readStates.clear(); };
    step();
    pollHost.calls.clear();
    silence();
    const uint32_t silentAt = clock.tickCountMs();
    while (clock.tickCountMs() - silentAt <= kSilentBoardMs) {
        EXPECT_TRUE(pollHost.notable().empty()) << "reported before the time allowed";
        step();
    }
    step();
    EXPECT_EQ(pollHost.notable(), std::vector<std::string>{"boardSilent"});
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(pollHost.notable(), std::vector<std::string>{"boardSilent"}) << "reported again";

    // Answering again, then silent again: a new silence.
    answer();
    step();
    silence();
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_EQ(pollHost.notable(), (std::vector<std::string>{"boardSilent", "boardSilent"}));

    // Dropped as unplugged, the board is absent, not silent.
    pollHost.calls.clear();
    answer();
    step();
    silence();
    state.CommStatus = TSparvelComm::ccLost;
    for (int i = 0; i < 40; ++i)
        step();
    EXPECT_TRUE(pollHost.notable().empty());
}

// What the main window heard of the board coming and going.
std::vector<std::string> boardNotices(const PollRig& rig) {
    std::vector<std::string> out;
    for (const auto& c : rig.pollHost.calls)
        if (c.rfind("board", 0) == 0)
            out.push_back(c);
    return out;
}

TEST(PollingReturn, ADroppedSilentBoardIsTriedUntilItAnswersAndStoppedWhenItMoved) {
    struct Case {
        const char* name;
        bool movingAtDrop;
        TControllerStatus stateWhenBack;
        const char* told;
    };
    const Case cases[] = {
        {"a run or jog under way, still moving", true, CS::csExecute, "boardReturned stopped"},
        {"a run paused, holding its moves", true, CS::csPause, "boardReturned stopped"},
        {"a run that ended while silent", true, CS::csIdle, "boardReturned at rest after moving"},
        {"moving on its own", false, CS::csExecute, "boardReturned stopped"},
        {"at rest", false, CS::csIdle, "boardReturned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PollRig rig;
        // Dropped as the main window drops a silent board.
        rig.state.USBConnected = false;
        rig.state.CommStatus = TSparvelComm::ccLost;
        rig.board.readStates.assign(1000, std::nullopt);
        rig.poller.watchForReturn(c.movingAtDrop);
        // The window may not have ended its run yet (its end may wait behind
        // a message): the watch does not wait for it.
        rig.pollHost.running = c.movingAtDrop;
        for (int i = 0; i < 60; ++i)
            rig.step();
        const auto opens = std::count(rig.board.calls.begin(), rig.board.calls.end(), "MVOpenUSB()");
        EXPECT_GE(opens, 5) << "tried again while silent";
        EXPECT_LE(opens, 12) << "no more than once a second";
        EXPECT_FALSE(rig.state.USBConnected) << "each try that got no answer is closed";
        EXPECT_TRUE(boardNotices(rig).empty());

        rig.board.readStates.clear();
        rig.board.restState = c.stateWhenBack;
        rig.board.calls.clear();
        for (int i = 0; i < 10; ++i)
            rig.step();
        EXPECT_EQ(boardNotices(rig), std::vector<std::string>{c.told});
        const bool stopSent =
            std::find(rig.board.calls.begin(), rig.board.calls.end(), "MVStop()") != rig.board.calls.end();
        EXPECT_EQ(stopSent, std::string(c.told) == "boardReturned stopped");
        EXPECT_TRUE(rig.state.USBConnected);
        EXPECT_FALSE(rig.poller.watchingForReturn());
    }
}

// The run's own notice of the silence can reach the main window only after
// this thread has opened the answering board again: that drop closes the link
// once more, and its new watch may come just as the thread ends the last one.
// The board is then opened and handed over again, never left lost with nobody
// watching, and the operator still hears that it was stopped.
TEST(PollingReturn, ABoardWhoseHandOverALateDropUndidIsHandedOverAgain) {
    PollRig rig;
    rig.state.USBConnected = false;
    rig.state.CommStatus = TSparvelComm::ccLost;
    rig.board.readStates.assign(1000, std::nullopt);
    rig.poller.watchForReturn(true);
    rig.pollHost.running = true;
    for (int i = 0; i < 20; ++i)
        rig.step();
    rig.board.readStates.clear();
    rig.board.restState = CS::csExecute;
    rig.pollHost.onReturned = [&] {
        rig.state.USBConnected = false;
        rig.com.CloseUSB();
    };
    for (int i = 0; i < 20; ++i)
        rig.step();
    EXPECT_EQ(boardNotices(rig),
              (std::vector<std::string>{"boardReturned stopped", "boardReturned stopped"}));
    EXPECT_EQ(rig.state.CommStatus, TSparvelComm::ccConnected);
    EXPECT_TRUE(rig.state.USBConnected);
    EXPECT_FALSE(rig.poller.watchingForReturn());
}

TEST_F(PollingTest, PausesLongerWhenNothingChanged) {
    struct Step {
        const char* name;
        std::function<void(PollRig&)> change;
        uint32_t pause;
    };
    const std::vector<Step> steps = {
        {"at rest", [](PollRig&) {}, 150},
        {"position", [](PollRig& r) { r.board.boardPosition.y = 10; }, 70},
        {"still", [](PollRig&) {}, 150},
        {"state", [](PollRig& r) { r.board.restState = CS::csJogging; }, 70},
        {"outputs", [](PollRig& r) { r.board.outbits = 4; }, 70},
        {"still again", [](PollRig&) {}, 150},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(*this);
        EXPECT_EQ(step(), s.pause);
        EXPECT_EQ(poller.Moving(), s.pause == 70);
    }
    EXPECT_FALSE(dispatcher.lockHeld);
}

TEST_F(PollingTest, ReadsTheBoardOnlyWhenNobodyElseUsesIt) {
    struct Case {
        const char* name;
        std::function<void(PollRig&)> set;
        bool readsStatus;
        bool readsSpindle;
        bool showsPosition;
    };
    const std::vector<Case> cases = {
        {"free", [](PollRig&) {}, true, true, true},
        {"run", [](PollRig& r) { r.pollHost.running = true; }, false, false, true},
        {"homing", [](PollRig& r) { r.pollHost.homing = true; }, false, false, true},
        {"busy", [](PollRig& r) { r.com.setUSBBusy(true); }, false, false, true},
        {"scan", [](PollRig& r) { r.pollHost.scanning = true; }, true, false, true},
        {"simulation", [](PollRig& r) { r.pollHost.simOn = true; }, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PollRig r;
        c.set(r);
        r.step();
        EXPECT_EQ(!r.board.callsOf("MVGetPosition").empty(), c.readsStatus);
        EXPECT_EQ(!r.board.callsOf("MVGetSpindleValues").empty(), c.readsSpindle);
        EXPECT_EQ(std::count(r.pollHost.calls.begin(), r.pollHost.calls.end(), "showPosition"),
                  c.showsPosition ? 1 : 0);
        EXPECT_FALSE(r.dispatcher.lockHeld);
    }
}

TEST_F(PollingTest, IndicatorsEvery500msAndOverrideSliders) {
    MVCInfo info = state.CInfo();
    info.OvrVal = 80;
    state.setCInfo(info);
    // The first indicators come before the first status read: the record's
    // feed override is not the board's yet (at start-up an empty 0), and the
    // slider keeps its value. The spindle override is read there and then.
    step(); // the board's spindle override is 88
    EXPECT_EQ(pollHost.notable(), (std::vector<std::string>{"setSoverrideValue(88)"}));

    // Within 500 ms of the last refresh nothing is drawn; then the feed
    // override the board reported reaches the slider.
    pollHost.calls.clear();
    step();
    step();
    step();
    EXPECT_EQ(std::count(pollHost.calls.begin(), pollHost.calls.end(), "showLightsAndButtons"), 0);
    step();
    EXPECT_EQ(std::count(pollHost.calls.begin(), pollHost.calls.end(), "showLightsAndButtons"), 1);
    EXPECT_EQ(pollHost.notable(), (std::vector<std::string>{"setOverrideValue(80,1)"}));

    // A slider the operator is moving is left alone; with the feed override
    // from the analog input the value follows the board, the slider does not.
    PollRig r;
    r.state.setCInfo(info);
    r.pollHost.overrideChanged = true;
    r.pollHost.sOverrideChanged = true;
    for (int i = 0; i < 5; ++i)
        r.step();
    EXPECT_TRUE(r.pollHost.notable().empty());
    PollRig adf;
    adf.config.edit([](ConfigSnapshot& s) { s.UseADFOverride = true; });
    adf.state.setCInfo(info);
    adf.pollHost.overrideChanged = true;
    for (int i = 0; i < 5; ++i)
        adf.step();
    EXPECT_EQ(adf.pollHost.notable(),
              (std::vector<std::string>{"setSoverrideValue(88)", "setOverrideValue(80,0)"}));
}

// The window's feed override on its way to the board during a run: the
// record still holds the board's answer to the one before, which is not a
// knob's setting. A drawing of the sliders meanwhile leaves the operator's
// value alone, and once the board has answered there is nothing to follow.
TEST_F(PollingTest, AFeedOverrideOnItsWayIsNotTakenForTheBoardsOwn) {
    step(); // the first status read: the record is the board's from now on
    MVCInfo info = state.CInfo();
    info.OvrVal = 110; // the board took the ramp's last step
    state.setCInfo(info);
    pollHost.running = true;
    // The ramp's next step, taken for sending by the run's thread.
    host.overrideValue = 120;
    host.overrideChanged = true;
    pollHost.overrideValue = 120;
    pollHost.overrideChanged = false;
    pollHost.calls.clear();
    clock.advance(kPollLedEveryMs + 1);
    board.duringFeedOverride = [&] {
        // The polling thread's pass, drawn on the window's thread, while the
        // run's thread holds the board for the send.
        std::thread([&] { poller.pass(); }).join();
    };
    com.ProcessOverride();
    EXPECT_EQ(std::count(pollHost.calls.begin(), pollHost.calls.end(), "showLightsAndButtons"), 1)
        << "the sliders were drawn during the send";
    board.duringFeedOverride = {};
    clock.advance(kPollLedEveryMs + 1);
    step();
    EXPECT_EQ(state.CInfo().OvrVal, 120);
    EXPECT_TRUE(pollHost.notable().empty()) << ::testing::PrintToString(pollHost.notable());
    EXPECT_EQ(pollHost.overrideValue, 120);
}

// A board that stops answering has no spindle override to show: the slider
// keeps the board's last one rather than fall to 0 %.
TEST_F(PollingTest, ASilentBoardLeavesTheSpindleOverrideAsItWas) {
    step();
    ASSERT_EQ(pollHost.soverrideValue, 88);
    board.spindleSilent = true;
    pollHost.calls.clear();
    for (int i = 0; i < 12; ++i)
        step();
    EXPECT_FALSE(board.callsOf("MVGetSpindleValues").empty());
    EXPECT_TRUE(pollHost.notable().empty());
    EXPECT_EQ(pollHost.soverrideValue, 88);
}

TEST_F(PollingTest, BoardEventsReachTheMainWindow) {
    struct Case {
        uint8_t event;
        bool runEnabled;
        std::vector<std::string> calls;
        bool readsScan;
    };
    const std::vector<Case> cases = {
        {EV_HOMEX, true, {"HomeExternal(0)"}, false},
        {EV_HOMEA, true, {"HomeExternal(3)"}, false},
        {EV_HOMEB, true, {"HomeExternal(4)"}, false},
        {EV_START, true, {"RunPExecute"}, false},
        {EV_START, false, {}, false},
        {EV_ZERO_Y, true, {"ExternalZero(1)"}, false},
        {EV_ZERO_B, true, {"ExternalZero(4)"}, false},
        {EV_ZERO_C, true, {"ExternalZero(5)"}, false},
        {EV_SCAN_DATA_AV, true, {"AddPointsToScan", "NewAcquiredSample(40)"}, true},
        {EV_END_SCAN, true, {"AddPointsToScan", "SaveScan"}, true},
        {20, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.event));
        PollRig r;
        r.pollHost.runEnabled = c.runEnabled;
        r.pollHost.overrideValue = 0;   // the sliders already show the board's
        r.pollHost.soverrideValue = 88; // values
        r.board.nextEvent = c.event;
        r.step();
        r.step(); // handled once, not again
        EXPECT_EQ(r.pollHost.notable(), c.calls);
        EXPECT_EQ(r.board.callsOf("MVReadScanData(40)").size(), c.readsScan ? 1u : 0u);
        EXPECT_FALSE(r.dispatcher.lockHeld);
    }
}

TEST_F(PollingTest, AnEventIsHandledOnceEvenWhenLaterReadsBringNothing) {
    struct Case {
        const char* name;
        std::function<void(PollRig&)> cut;
    };
    const std::vector<Case> cases = {
        {"unplugged", [](PollRig& r) { r.board.attached = false; }},
        {"reads fail",
         [](PollRig& r) {
             r.board.readStates = {std::nullopt, std::nullopt};
         }},
        {"link closed", [](PollRig& r) { r.state.USBConnected = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PollRig r;
        r.pollHost.overrideValue = 0;
        r.pollHost.soverrideValue = 88;
        r.board.nextEvent = EV_HOMEX;
        r.step();
        c.cut(r);
        r.step();
        r.step();
        EXPECT_EQ(r.pollHost.notable(), std::vector<std::string>{"HomeExternal(0)"});
    }
}

TEST_F(PollingTest, ProgramFileWatchedOnlyWhenAsked) {
    const fs::path file = fs::path(folder.str()) / "part.ngc";
    std::ofstream(file) << "G0 X1\n";
    pollHost.isoFileName = file.string();
    poller.InitFilename();
    auto changedOutside = [&] {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    };

    changedOutside();
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(std::count(pollHost.calls.begin(), pollHost.calls.end(), "FileChanged"), 0);

    config.edit([](ConfigSnapshot& s) { s.cbChangedByOther = true; });
    pollHost.calls.clear();
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_GE(std::count(pollHost.calls.begin(), pollHost.calls.end(), "FileChanged"), 1);

    // Once the window has taken note again, it stays quiet.
    poller.InitFilename();
    pollHost.calls.clear();
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(std::count(pollHost.calls.begin(), pollHost.calls.end(), "FileChanged"), 0);
}

// The thread running on the real clock, its calls served when the test pumps.
struct RunningPoller : PollRig {
    SteadyClock real;
    test_support::QueuedDispatcher mainThread;
    PollingThread running{PollingContext{state, com, config, pollHost, real}, mainThread};

    RunningPoller() { running.Start(); }
    bool waitEnd() {
        return running.WaitEndUpdater(real, kPollStopWaitMs, [this] { mainThread.pump(); });
    }
};

TEST(PollingThread, EndsWithinTheWaitWhileTheMainThreadServesItsCalls) {
    RunningPoller r;
    // The main thread pumps while it waits; the thread ends well within 10 s.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(r.waitEnd());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(r.running.ThreadDone());
    EXPECT_EQ(r.state.UpdateStatus, TUpdateStatus::usIdle);
}

// The window's thread busy for a while (a long frame, a large file read, a
// question waiting): the board is read on time all the same, and the window,
// when it comes back, takes the latest showing once rather than every pass's.
TEST(PollingThread, KeepsPollingWhileTheWindowsThreadIsBusy) {
    RunningPoller r;
    // Nobody pumps: the window never turns its event loop meanwhile.
    const auto readsMade = [&](int reads) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (r.board.statusReads < reads && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return r.board.statusReads >= reads;
    };
    ASSERT_TRUE(readsMade(6)) << "the polls waited for the window";
    EXPECT_TRUE(r.pollHost.calls.empty());
    r.mainThread.pump();
    EXPECT_EQ(std::count(r.pollHost.calls.begin(), r.pollHost.calls.end(), "showPosition"), 1);
    EXPECT_EQ(std::count(r.pollHost.calls.begin(), r.pollHost.calls.end(), "showLightsAndButtons"), 1);
    EXPECT_TRUE(r.waitEnd());
}

// Closing the program waits for this thread: told to end while it rests
// between passes, it does not sleep out the rest of its pause.
TEST(PollingThread, ToldToEndWhileRestingItEndsAtOnce) {
    auto fastest = std::chrono::steady_clock::duration::max();
    // The quickest of a few tries, so that a busy machine cannot fail it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RunningPoller r;
        // The second pass finds the board as it was: the long pause follows.
        while (std::count(r.pollHost.calls.begin(), r.pollHost.calls.end(), "showPosition") < 2) {
            r.mainThread.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(r.waitEnd());
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(kPollRestingMs / 3));
}

} // namespace
} // namespace sparvel::test
