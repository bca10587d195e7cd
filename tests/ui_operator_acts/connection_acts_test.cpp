// The board's connection without a window, against the simulated board and
// the real polling thread, whose calls to the window's thread the test serves:
// a silent board dropped and watched for, what a returning board is found
// doing and what the operator is told, and a firmware update that fails.

#include "acts_rig.h"
#include "origin_window_double.h"
#include "run_window_double.h"

#include "tests/support/queued_dispatcher.h"
#include "tests/support/quiet_polling_host.h"
#include "tests/support/simulated_board_rig.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/run_acts.h"
#include "ui_base/session/run_checks.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sparvel::test {
namespace {

using test_support::eventually;

// The window's part for the polling thread: a silent or a returning board
// goes to the connection as the window forwards it.
class ForwardingPollingHost final : public test_support::QuietPollingHost {
public:
    std::function<void()> silent;
    std::function<void(BoardReturn)> returned;

    void boardSilent() override { silent(); }
    void boardReturned(BoardReturn how) override { returned(how); }
};

const char* const kStoppedText = "The board stopped answering while the machine was moving; when "
                                 "it answered again it was stopped.";
const char* const kCameToRestText = "The board stopped answering while the machine was moving; "
                                    "when it answered again it had already come to rest.";
const char* const kStoppedByStopText = "The board stopped answering while the machine was "
                                      "moving; when it answered again Stop had stopped it.";
const char* const kUpdateFailedText = "Firmware update failed. The application must be closed.";

// In the language the settings chose, as the operator reads it.
std::string translated(const char* source) {
    return qtr(source).toStdString();
}

// The window as the connection reaches it: what it was told, the calls
// posted to its thread, and the firmware update it runs.
class ConnectionWindowDouble final : public ConnectionWindow {
public:
    bool closing() const override { return false; }
    void post(std::function<void()> call) override { posted.push_back(std::move(call)); }
    bool updateFirmware(const std::string& found, const std::string& required) override {
        ++updates;
        EXPECT_EQ(required, "0.049");
        updateFound = found;
        if (duringUpdate)
            duringUpdate();
        return updateSucceeds;
    }
    void showBoard() override {
        const auto board = connection->connectedBoard();
        told.push_back(board ? "board " + board->firmwareVersion + " " + board->serialNumber
                             : "no board");
    }
    void updateActions() override { told.push_back("actions"); }
    void showBoardError(const QString& text) override {
        told.push_back("board error: " + text.toStdString());
    }
    void showError(const QString& text) override {
        told.push_back("error: " + text.toStdString());
    }
    void close() override { told.push_back("close"); }

    // The acts whose board the status bar names.
    const ConnectionActs* connection = nullptr;
    std::vector<std::string> told;
    std::vector<std::function<void()>> posted;
    int updates = 0;
    std::string updateFound;
    bool updateSucceeds = true;
    std::function<void()> duringUpdate;
};

class ConnectionActsTest : public RuntimeRig {
protected:
    void SetUp() override {
        runtime_->loadSettings();
        connection = std::make_unique<ConnectionActs>(*runtime_, session_, dialogs_, window_);
        window_.connection = connection.get();
        polling_.silent = [this] { connection->dropSilentBoard(); };
        polling_.returned = [this](BoardReturn how) { connection->takeReturnedBoard(how); };
    }
    void TearDown() override {
        EXPECT_TRUE(connection->endPolling([this] { mainThread_.pump(); }));
        BoardCall call(state_);
        if (state_.USBConnected)
            runtime_->controller().CloseUSB();
        state_.USBConnected = false;
    }

    // The board plugged in, running, connected at start-up, and watched by
    // the polling thread.
    void connectWatchedBoard() {
        ASSERT_TRUE(rig_.plugInRunning("CON0001", 20.0));
        ASSERT_TRUE(connection->connectAtStart());
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
        connection->startPolling(polling_, mainThread_);
    }
    // Until `done` holds, serving the polling thread's calls to the window.
    bool served(const std::function<bool()>& done, int limitMs = 20000) {
        return eventually(
            [&] {
                mainThread_.pump();
                return done();
            },
            limitMs);
    }
    // A jog of axis X at 1 mm/s of the board's time.
    void jogX(double mm) {
        const double resolution = runtime_->config().snapshot()->Axis[0].resolution;
        BoardCall call(state_);
        ASSERT_TRUE(runtime_->controller().JOGAxis(0, static_cast<int32_t>(resolution),
                                                   static_cast<int32_t>(mm * resolution)));
        runtime_->controller().GetUpdatePosition();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& shown : dialogs_.shown)
            out.push_back((shown.modal ? "message: " : "notice: ") + shown.text.toStdString());
        return out;
    }

    test_support::SimulatedBoardRig rig_{"connection-acts"};
    test_support::QueuedDispatcher mainThread_;
    ForwardingPollingHost polling_;
    ConnectionWindowDouble window_;
    std::unique_ptr<ConnectionActs> connection;
};

// A silent board is dropped as unplugged: the link closed, the homed flags
// cleared, the window told, and the polling thread set to watch for it; once
// it answers, it is the window's again.
TEST_F(ConnectionActsTest, ASilentBoardIsDroppedAndWatchedForUntilItAnswers) {
    connectWatchedBoard();
    ASSERT_EQ(window_.told, (std::vector<std::string>{"board 0.049 CON0001"}));
    window_.told.clear();
    session_.HomeStatus.set({{true, true, true, false, false, false}});
    connection->dropSilentBoard();
    EXPECT_EQ(state_.CommStatus, TSparvelComm::ccLost);
    EXPECT_FALSE(state_.USBConnected) << "the link stays open";
    EXPECT_EQ(session_.HomeStatus.get().axes, (std::array<bool, 6>{}));
    EXPECT_TRUE(connection->pollingThread()->watchingForReturn());
    EXPECT_EQ(window_.told, (std::vector<std::string>{"no board", "actions"}));
    EXPECT_TRUE(logged(translated("Controller disconnected. ")));

    ASSERT_TRUE(served([&] { return state_.CommStatus == TSparvelComm::ccConnected; }));
    EXPECT_TRUE(served([&] { return !connection->pollingThread()->watchingForReturn(); }));
    EXPECT_EQ(window_.told,
              (std::vector<std::string>{"no board", "actions", "board 0.049 CON0001", "actions"}));
}

// What a board that answers again is found doing: one still moving is
// stopped first, one that came to rest meanwhile is left alone, one the
// operator's Stop reached before it was dropped is said to be stopped by it;
// either way the operator is told, without waiting for an OK. One that was at
// rest is simply taken up: no news.
TEST_F(ConnectionActsTest, AReturningBoardIsTakenUpAndTheOperatorToldWhatItWasDoing) {
    connectWatchedBoard();
    struct Case {
        const char* name;
        double jogMm;      // none, or how far
        bool awayTillRest; // unplugged until the step jog has ended
        bool stopped;      // the operator's Stop reached it before the drop
        const char* text;  // what the operator is told; none for a board at rest
    };
    const Case cases[] = {
        {"not moving before", -1, false, false, nullptr},
        {"a step jog that ended meanwhile", 4, true, false, kCameToRestText},
        {"a jog still under way", 500, false, false, kStoppedText},
        {"a jog the operator's Stop stopped", 500, false, true, kStoppedByStopText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.told.clear();
        dialogs_.shown.clear();
        {
            // Stop again releases a board the case before left stopped.
            BoardCall call(state_);
            if (runtime_->controller().InStop())
                runtime_->controller().DoStop();
        }
        if (c.jogMm >= 0) {
            jogX(c.jogMm);
            session_.Jogging = true;
        }
        if (c.stopped) {
            BoardCall call(state_);
            runtime_->controller().DoStop();
        }
        if (c.awayTillRest)
            rig_.unplug();
        const size_t from = rig_.trace.mark();
        connection->dropSilentBoard();
        session_.Jogging = false;
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccLost);
        if (c.awayTillRest) {
            ASSERT_TRUE(served([&] { return rig_.idle(); }));
            ASSERT_TRUE(rig_.plugIn("CON0001"));
        }
        ASSERT_TRUE(served([&] { return state_.CommStatus == TSparvelComm::ccConnected; }));
        EXPECT_TRUE(served([&] { return rig_.atRest(); }));
        EXPECT_EQ(rig_.trace.count("CM_STOP", from), c.text == kStoppedText ? 1u : 0u);

        std::vector<std::string> expected = {"no board", "actions", "board 0.049 CON0001",
                                             "actions"};
        std::vector<std::string> shown;
        if (c.text) {
            expected.push_back("board error: " + translated(c.text));
            shown.push_back("notice: " + translated(c.text));
        }
        EXPECT_EQ(window_.told, expected);
        EXPECT_EQ(messages(), shown);
    }
}

// An update that fails: the board is let go under the connection's lock and
// hears nothing more, the operator is told once, and the program goes with
// no question asked. The board's restart during the update (a plug notice)
// starts no second update, nor does anything after.
TEST_F(ConnectionActsTest, AFailedUpdateLetsTheBoardGoAndEndsTheProgramWithoutQuestions) {
    ASSERT_TRUE(connection->connectAtStart());
    ASSERT_EQ(state_.CommStatus, TSparvelComm::ccNotConnected);
    rig_.makeBoard(board::BoardOptions{100, "0048", std::nullopt});
    ASSERT_TRUE(rig_.plugInRunning("CON0002", 20.0));
    window_.updateSucceeds = false;
    window_.duringUpdate = [&] { connection->plugNotice(); };
    window_.told.clear();

    connection->plugNotice();
    EXPECT_EQ(window_.updates, 1);
    EXPECT_EQ(window_.updateFound, "0.048");
    EXPECT_FALSE(state_.USBConnected);
    EXPECT_TRUE(connection->updateFailed());
    EXPECT_EQ(messages(), (std::vector<std::string>{"message: " + translated(kUpdateFailedText)}));
    EXPECT_EQ(dialogs_.shown.front().icon, DialogService::Icon::Critical);
    EXPECT_EQ(window_.told.back(), "close");
    EXPECT_TRUE(window_.posted.empty()) << "the notice that waited for a failed update is dropped";

    const size_t from = rig_.trace.mark();
    connection->plugNotice();
    connection->takeReturnedBoard(BoardReturn::Stopped);
    EXPECT_EQ(rig_.trace.mark(), from) << "the failed board got requests";
    EXPECT_EQ(window_.updates, 1);
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(std::count(window_.told.begin(), window_.told.end(), "close"), 1);
}

// The failure at start-up: the window closes itself, so nothing here closes it.
TEST_F(ConnectionActsTest, AnUpdateFailedAtStartUpIsToldAndTheBoardLetGo) {
    rig_.makeBoard(board::BoardOptions{100, "0048", std::nullopt});
    ASSERT_TRUE(rig_.plugInRunning("CON0003", 20.0));
    window_.updateSucceeds = false;
    EXPECT_FALSE(connection->connectAtStart());
    EXPECT_FALSE(state_.USBConnected);
    EXPECT_EQ(messages(), (std::vector<std::string>{"message: " + translated(kUpdateFailedText)}));
    EXPECT_EQ(std::count(window_.told.begin(), window_.told.end(), "close"), 0);
}

// A plug notice while an update runs waits for its end and is then handled
// once, after a successful update only.
TEST_F(ConnectionActsTest, APlugNoticeDuringAnUpdateWaitsForItsEnd) {
    rig_.makeBoard(board::BoardOptions{100, "0048", std::nullopt});
    ASSERT_TRUE(rig_.plugInRunning("CON0004", 20.0));
    window_.duringUpdate = [&] {
        connection->plugNotice();
        connection->plugNotice();
    };
    ASSERT_TRUE(connection->connectAtStart());
    EXPECT_EQ(window_.updates, 1);
    ASSERT_EQ(window_.posted.size(), 1u);
    window_.duringUpdate = {};
    window_.posted.front()();
    EXPECT_EQ(window_.updates, 1) << "the connected board is not checked again";
    EXPECT_TRUE(dialogs_.shown.empty());
}

// A board whose configuration block cannot be built from the settings (a
// value the profile's load refuses, set afterwards): the connection goes on,
// but the operator is told, the machine goes to safe mode and cannot be
// enabled again, and an MDI move is refused with nothing sent to the board.
TEST_F(ConnectionActsTest, ABoardWithoutItsConfigurationIsNeitherEnabledNorSentAMove) {
    runtime_->config().edit([](ConfigSnapshot& s) { s.Axis[0].resolution = 1e12; });
    session_.MachineEnabled = true;
    runtime_->frontEnd().rs274InitInterpreter();
    ASSERT_TRUE(rig_.plugInRunning("CON0005", 20.0));
    ASSERT_TRUE(connection->connectAtStart());
    ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
    EXPECT_FALSE(state_.BoardConfigured);
    EXPECT_EQ(rig_.trace.count("CM_STORE_CONFIG"), 0u);
    EXPECT_FALSE(session_.MachineEnabled) << "the machine stays enabled";
    const std::string error = "error: " + translated(kNotConfiguredText);
    EXPECT_TRUE(std::any_of(window_.told.begin(), window_.told.end(), [&](const std::string& t) {
        return t.rfind(error, 0) == 0;
    })) << "the operator is not told";
    const MachineModeStep click = machineModeClick(session_.MachineEnabled, false, true,
                                                   state_.BoardConfigured);
    EXPECT_FALSE(click.enabled);
    EXPECT_TRUE(click.notConfigured);

    RunWindowDouble window(session_, dialogs_);
    OriginWindowDouble originWindow(session_);
    OriginActs origin(*runtime_, session_, dialogs_, originWindow);
    RunActs run(*runtime_, session_, dialogs_, window, origin, *connection);
    session_.MachineEnabled = true; // as if it had been enabled some other way
    session_.setMdiLine("G0 X10");
    const size_t from = rig_.trace.mark();
    EXPECT_FALSE(run.runMdiLine());
    EXPECT_FALSE(session_.Running);
    EXPECT_EQ(rig_.trace.mark(), from) << "the unconfigured board got requests";
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.shown.back().text.toStdString(), translated(kNotConfiguredText));
}

// A board with another firmware version: the update's question waits for the
// operator with the board lock free, so the polling thread (here another
// thread) still reaches the board meanwhile; the checks go on after it.
TEST_F(ConnectionActsTest, TheUpdateQuestionWaitsWithTheBoardLockFree) {
    rig_.makeBoard(board::BoardOptions{100, "0048", std::nullopt});
    ASSERT_TRUE(rig_.plugInRunning("CON0006", 20.0));
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at start-up" : "on a plug notice");
        bool lockFree = false;
        window_.duringUpdate = [&] {
            std::thread other([&] {
                if (state_.coCCom.TryEnter()) {
                    lockFree = true;
                    state_.coCCom.Leave();
                }
            });
            other.join();
        };
        if (atStart) {
            EXPECT_TRUE(connection->connectAtStart());
        } else {
            rig_.unplug();
            connection->plugNotice();
            ASSERT_EQ(state_.CommStatus, TSparvelComm::ccLost);
            ASSERT_TRUE(rig_.plugIn("CON0006"));
            connection->plugNotice();
        }
        EXPECT_TRUE(lockFree) << "the board lock is held while the operator is asked";
        EXPECT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
        EXPECT_TRUE(state_.BoardConfigured) << "the checks did not go on after the update";
    }
    EXPECT_EQ(window_.updates, 2);
}

// A board folder another local user made first is never looked in: the
// operator reads which folder and whose it is, not only that no controller
// was found.
TEST_F(ConnectionActsTest, ABoardFolderAnotherUserMadeIsNamedWithItsOwnerOnScreen) {
    // Run as root the test gives a folder of its own away; otherwise the
    // root folder is one another user made.
    test_support::TempFolder parent{"foreign-boards"};
    std::filesystem::path foreign = "/";
    if (::geteuid() == 0) {
        foreign = parent.path() / "boards";
        std::filesystem::create_directory(foreign);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    }
    ::setenv("SPARVEL_BOARD_DIR", foreign.c_str(), 1);
    struct Restore {
        std::string folder;
        ~Restore() { ::setenv("SPARVEL_BOARD_DIR", folder.c_str(), 1); }
    } restore{rig_.folder.path().string()};
    struct stat st {};
    ASSERT_EQ(::stat(foreign.c_str(), &st), 0);
    const struct passwd* owner = ::getpwuid(st.st_uid);
    const std::string ownerName = owner ? owner->pw_name : std::to_string(st.st_uid);

    EXPECT_TRUE(connection->connectAtStart());
    EXPECT_EQ(state_.CommStatus, TSparvelComm::ccNotConnected);
    const std::string text =
        qtr("The board folder %1 was made by another user, %2: no board is looked for there.")
            .arg(QString::fromStdString(foreign.string()), QString::fromStdString(ownerName))
            .toStdString();
    EXPECT_EQ(window_.told, (std::vector<std::string>{"no board", "board error: " + text}));

    // A plug notice says so again; the folder made the user's own again, it does not.
    window_.told.clear();
    connection->plugNotice();
    EXPECT_EQ(window_.told, (std::vector<std::string>{"no board", "board error: " + text}));
    ::setenv("SPARVEL_BOARD_DIR", restore.folder.c_str(), 1);
    window_.told.clear();
    connection->plugNotice();
    EXPECT_EQ(window_.told, (std::vector<std::string>{"no board"}));
}

} // namespace
} // namespace sparvel::test
