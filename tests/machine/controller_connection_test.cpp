// The controller object's connection, firmware version and configuration block.

#include "controller_test_support.h"

#include "machine/config_block.h"

namespace sparvel::test {
namespace {

using Calls = std::vector<std::string>;
using Version = std::optional<std::array<char, 4>>;

struct ConnectionTest : ControllerFixture {};

// ConnectBoard opens only after MVUSBCheck finds a board, and it counts as connected only when the
// open returns TC_OK; any failure code leaves USBConnected false.
TEST_F(ConnectionTest, BoardCountsAsConnectedOnlyWhenTheOpenSucceeded) {
    struct Case {
        bool present;
        int32_t openResult;
        bool connected;
        Calls calls;
    };
    const Case cases[] = {
        {true, TC_OK, true, {"MVUSBCheck(255)", "MVOpenUSB()"}},
        {true, TC_OPEN_FAIL, false, {"MVUSBCheck(255)", "MVOpenUSB()"}},
        {true, TC_USB_CONTROLLER_NOT_PRESENT, false, {"MVUSBCheck(255)", "MVOpenUSB()"}},
        {false, TC_OK, false, {"MVUSBCheck(255)"}},
    };
    for (const Case& k : cases) {
        board.calls.clear();
        board.present = k.present;
        board.openResult = k.openResult;
        state.USBConnected = false;
        EXPECT_EQ(com.ConnectBoard(), k.connected) << k.openResult;
        EXPECT_EQ(state.USBConnected.load(), k.connected);
        EXPECT_EQ(board.calls, k.calls);
    }
    // The serial number comes from the fake board's info after the connections above.
    EXPECT_EQ(toStdString(state.CInfo().SerialNumber), "SIM0001");
}

TEST_F(ConnectionTest, RemovalDropsOnlyABoardThatIsGone) {
    board.attached = true;
    EXPECT_FALSE(com.DropDetachedBoard());
    EXPECT_TRUE(state.USBConnected);

    com.setUSBBusy(true);
    board.attached = false;
    board.calls.clear();
    // The drop happens only once the board is no longer attached: the controller is asked, then
    // closed, and both the connected and busy flags fall.
    EXPECT_TRUE(com.DropDetachedBoard());
    EXPECT_FALSE(state.USBConnected);
    EXPECT_FALSE(com.USBBusy());
    EXPECT_EQ(board.calls, (Calls{"MVGetUSBController()", "MVCloseUSB()"}));

    board.calls.clear();
    // With nothing connected any more, a further drop asks nothing.
    EXPECT_FALSE(com.DropDetachedBoard());
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ConnectionTest, VersionCheck) {
    struct Case {
        std::vector<Version> answers;
        bool result;
        int32_t verStatus;
        std::string found;
        uint32_t waitedMs;
    };
    // Each answer is consumed by one read, and the call count matches. A missing answer costs a
    // 200 ms wait on the fake clock before one retry, and two misses fail with status -1. The
    // shown string is the first character, a dot, then the other three; status is 0 for 0049, 1
    // for the newer 0050 and -1 for older or unparsable values.
    const Case cases[] = {
        {{std::array{'0', '0', '4', '9'}}, true, 0, "0.049", 0},
        {{std::array{'0', '0', '5', '0'}}, true, 1, "0.050", 0},
        {{std::array{'0', '0', '4', '8'}}, true, -1, "0.048", 0},
        {{std::nullopt, std::array{'0', '0', '4', '9'}}, true, 0, "0.049", 200},
        {{std::nullopt, std::nullopt}, false, -1, std::string("\0.\0\0\0", 5), 200},
        // Not a number: a mismatch, never an exception out of the connection code.
        {{std::array{'0', 'A', '4', '9'}}, true, -1, "0.A49", 0},
        {{std::array{' ', '0', '4', '9'}}, true, -1, " .049", 0},
    };
    for (const Case& k : cases) {
        // A fresh controller per case, so FirmwareVersion and retries start anew.
        TControllerCom fresh{ControllerComContext{state, config, board, host, log, clock}};
        board.versionAnswers.assign(k.answers.begin(), k.answers.end());
        board.calls.clear();
        const uint32_t start = clock.tickCountMs();
        // 99 shows whether the call wrote the status.
        int32_t verStatus = 99;
        std::string found;
        EXPECT_EQ(fresh.CheckVersion(verStatus, found), k.result) << k.found;
        EXPECT_EQ(verStatus, k.verStatus) << k.found;
        EXPECT_EQ(found, k.found);
        EXPECT_EQ(fresh.FirmwareVersion(), found);
        EXPECT_EQ(board.calls.size(), k.answers.size());
        EXPECT_EQ(clock.tickCountMs() - start, k.waitedMs);
    }
}

TEST_F(ConnectionTest, VersionCheckWithoutBoardLeavesEverythingAsItWas) {
    board.versionAnswers = {std::array{'0', '0', '4', '9'}};
    int32_t verStatus = 5;
    std::string found;
    ASSERT_TRUE(com.CheckVersion(verStatus, found));
    state.USBConnected = false;
    board.calls.clear();
    found = "kept";
    // Without a board the call returns false, sets status to 0, leaves found untouched and keeps
    // the version last read.
    EXPECT_FALSE(com.CheckVersion(verStatus, found));
    EXPECT_EQ(verStatus, 0);
    EXPECT_EQ(found, "kept");
    EXPECT_EQ(com.FirmwareVersion(), "0.049");
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(ConnectionTest, StoreThenCompareMatches) {
    // CheckConfig compares the board's copy with a block built from the current settings.
    EXPECT_FALSE(com.CheckConfig()); // the board still holds zeros
    EXPECT_TRUE(com.StoreConfig(false));
    EXPECT_TRUE(com.CheckConfig());
    EXPECT_TRUE(com.CheckConfig());
    EXPECT_TRUE(sameConfigBlock(board.boardBlock, state.ConfigData.get()));
    EXPECT_TRUE(sameConfigBlock(state.ConfigData.get(),
                                BuildConfigData(*config.snapshot(), state.HomeDelayValue)));
    // Only the store is logged; the matching checks add no line.
    EXPECT_EQ(logLines(), (Calls{" Salvataggio nuova configurazione."}));

    // A changed setting makes the board's copy differ again.
    config.edit([](ConfigSnapshot& c) { c.Axis[0].MaxVelocity += 60; });
    EXPECT_FALSE(com.CheckConfig());
    EXPECT_TRUE(com.StoreConfig(true));
    // The flag passed to StoreConfig reaches MVStoreConfig as 0 or 1.
    EXPECT_EQ(board.callsOf("MVStoreConfig"), (Calls{"MVStoreConfig(0)", "MVStoreConfig(1)"}));
}

TEST_F(ConnectionTest, FailedStoreIsNotLoggedAsSaved) {
    board.storeAnswers = false;
    EXPECT_FALSE(com.StoreConfig(false));
    EXPECT_TRUE(log.pendingLines().empty());
}

TEST_F(ConnectionTest, UnreadableBoardCopyCountsAsDifferent) {
    board.boardBlock = BuildConfigData(*config.snapshot(), state.HomeDelayValue);
    ASSERT_TRUE(com.CheckConfig());
    board.readAnswers = false;
    // A copy that cannot be read counts as a mismatch, even though the board holds the right
    // block.
    EXPECT_FALSE(com.CheckConfig());
}

TEST_F(ConnectionTest, FlashMatchIsTheBoardsAnswer) {
    board.flashMatches = true;
    EXPECT_TRUE(com.ConfigMatch());
    board.flashMatches = false;
    EXPECT_FALSE(com.ConfigMatch());
}

TEST_F(ConnectionTest, WithoutBoardNothingIsSentOrLogged) {
    state.USBConnected = false;
    EXPECT_FALSE(com.CheckConfig());
    EXPECT_FALSE(com.StoreConfig(true));
    board.flashMatches = true;
    EXPECT_FALSE(com.ConfigMatch());
    // Without a board all three calls return false before any board call.
    EXPECT_TRUE(board.calls.empty());
    EXPECT_TRUE(log.pendingLines().empty());
}

TEST_F(ConnectionTest, RangeErrorStopsBeforeTheBoardIsAsked) {
    config.edit([](ConfigSnapshot& c) { c.CtrlFilterValue = 1024; });
    const TConfigData before = state.ConfigData.get();
    // The range error is thrown while building, before any board call, and it leaves
    // state.ConfigData and the log as they were.
    EXPECT_THROW(com.CheckConfig(), ConfigRangeError);
    EXPECT_THROW(com.StoreConfig(false), ConfigRangeError);
    EXPECT_TRUE(board.calls.empty());
    EXPECT_TRUE(sameConfigBlock(before, state.ConfigData.get()));
    EXPECT_TRUE(log.pendingLines().empty());
}

} // namespace
} // namespace sparvel::test
