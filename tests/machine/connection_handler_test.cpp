// The connection handler's four states and the main window's reaction to USB
// plug and unplug notifications.

#include "controller_test_support.h"

#include "machine/connection_handler.h"

namespace sparvel::test {
namespace {

using CC = TSparvelComm;

// Stands in for the main window: it counts version, configuration and home-clearing calls, so the
// tests can tell which transitions trigger them.
class ConnHost : public ConnectionHost {
public:
    explicit ConnHost(TControllerCom& com) : com_(com) {}
    bool versionOk = true;
    int versionChecks = 0;
    int configChecks = 0;
    int homeClears = 0;

    // The version read; `versionOk` false makes it another one, whose update fails.
    std::optional<std::string> otherFirmwareVersion() override {
        ++versionChecks;
        int32_t status = 0;
        std::string found;
        // The version is still read through the controller, so the fake board is asked even when
        // the result is forced.
        com_.CheckVersion(status, found);
        // nullopt accepts the firmware; a string is the version the handler is told to update to,
        // and it comes back as FirmwareUpdateDue.
        return versionOk ? std::nullopt : std::optional<std::string>("0.048");
    }
    // Every update fails, which makes finishConnection report false.
    bool updateFirmware(const std::string&) override { return false; }
    void CheckConfiguration() override { ++configChecks; }
    void clearHomeStatus() override { ++homeClears; }

private:
    TControllerCom& com_;
};

// A controller object on a fake board with no board connected yet.
struct ConnRig : ControllerRig {
    // Built from the base rig's com, which exists before this member; ctx below refers to
    // connHost, so it must stay declared after it.
    ConnHost connHost{com};
    ConnectionContext ctx{state, com, connHost, log};

    // Eight identical answers leave enough for every version read a test makes.
    ConnRig() { board.versionAnswers.assign(8, std::array<char, 4>{'0', '0', '4', '9'}); }
};

struct ConnectionTest : ::testing::Test, ConnRig {};

TEST_F(ConnectionTest, FourStateTable) {
    struct Case {
        CC from;
        bool present;
        CC to;
        std::vector<std::string> lines;
        int homeClears;
        bool checks;
    };
    const std::vector<Case> cases = {
        {CC::ccNone, true, CC::ccConnected, {"Controller detected", " 0.049"}, 0, true},
        {CC::ccNone, false, CC::ccNotConnected, {"Controller not detected. "}, 0, false},
        {CC::ccNotConnected, true, CC::ccConnected, {"Controller detected", " 0.049"}, 0, true},
        {CC::ccNotConnected, false, CC::ccNotConnected, {}, 0, false},
        {CC::ccConnected, false, CC::ccLost, {"Controller disconnected. "}, 1, false},
        {CC::ccConnected, true, CC::ccConnected, {}, 0, false},
        {CC::ccLost, true, CC::ccConnected, {"Controller detected", " 0.049"}, 0, true},
        {CC::ccLost, false, CC::ccLost, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.from) << " present " << c.present);
        // A fresh rig per case, so counters and log start empty.
        ConnRig t;
        t.state.CommStatus = c.from;
        t.state.USBConnected = c.present;
        // No update is due in any case, since the host accepts the firmware.
        EXPECT_FALSE(USBHandleConnection(t.ctx, c.present)) << "an update due";
        EXPECT_EQ(t.state.CommStatus, c.to);
        EXPECT_EQ(t.logLines(), c.lines);
        EXPECT_EQ(t.connHost.homeClears, c.homeClears);
        // Version and configuration checks run only on a transition into ccConnected; staying
        // connected repeats neither, and only leaving ccConnected clears home status.
        EXPECT_EQ(t.connHost.versionChecks, c.checks ? 1 : 0);
        EXPECT_EQ(t.connHost.configChecks, c.checks ? 1 : 0);
    }
}

TEST_F(ConnectionTest, FailedFirmwareCheckAsksToCloseWithoutConfigurationCheck) {
    connHost.versionOk = false;
    state.USBConnected = true;
    // The forced version comes back as the update due; since the update fails, the state is
    // ccConnected, yet the configuration is never checked and no version line is logged.
    const FirmwareUpdateDue due = USBHandleConnection(ctx, true);
    EXPECT_EQ(due, "0.048");
    EXPECT_FALSE(finishConnection(ctx, due));
    EXPECT_EQ(state.CommStatus, CC::ccConnected);
    EXPECT_EQ(connHost.configChecks, 0);
    EXPECT_EQ(logLines(), std::vector<std::string>{"Controller detected"});
}

TEST_F(ConnectionTest, PlugLaterUnplugAndPlugBack) {
    // Start-up without a board.
    board.present = false;
    EXPECT_TRUE(USBConnect(ctx));
    // The second argument is the presence flag that USBConnect has just stored.
    EXPECT_FALSE(USBHandleConnection(ctx, state.USBConnected));
    EXPECT_EQ(state.CommStatus, CC::ccNotConnected);

    // A removal while not connected changes nothing.
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_EQ(state.CommStatus, CC::ccNotConnected);

    board.present = true;
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_TRUE(state.USBConnected);
    EXPECT_EQ(state.CommStatus, CC::ccConnected);

    // An arrival of some other device while connected: still attached.
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_EQ(state.CommStatus, CC::ccConnected);
    // A second arrival while connected does not read the version again.
    EXPECT_EQ(connHost.versionChecks, 1);

    board.attached = false;
    board.present = false;
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_FALSE(state.USBConnected);
    EXPECT_EQ(state.CommStatus, CC::ccLost);
    EXPECT_EQ(connHost.homeClears, 1);

    board.attached = true;
    board.present = true;
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_EQ(state.CommStatus, CC::ccConnected);
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "Controller not detected. ", "Controller detected", " 0.049",
                              "Controller disconnected. ", "Controller detected", " 0.049"}));
    // Only the unplug closes the board.
    EXPECT_EQ(board.callsOf("MVCloseUSB").size(), 1u);
}

TEST_F(ConnectionTest, ABoardListedButNotOpenedIsNotConnected) {
    // The board is listed but its open fails, so the state stays ccNone rather than becoming
    // ccNotConnected.
    board.openResult = TC_OPEN_FAIL;
    EXPECT_TRUE(USBConnect(ctx));
    EXPECT_FALSE(state.USBConnected);
    EXPECT_EQ(state.CommStatus, CC::ccNone);
}

} // namespace
} // namespace sparvel::test
