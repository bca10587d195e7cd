// The whole program's window against a simulated board: it connects at its
// first show, the polling thread lights the status lights, the board's version
// reaches the window, and it closes cleanly with the settings written; and the
// same without any board. Screenshots go to the build folder.

#include "board_window.h"

#include "platform/device_notify.h"
#include "platform/qt/catalogue_translator.h"

#include <atomic>

namespace sparvel::test {
namespace {

TEST_F(BoardWindowTest, ConnectsLightsUpAndClosesWithTheSettingsWritten) {
    plugBoard();
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
    EXPECT_EQ(window->runtime().controller().FirmwareVersion(), "0.049");
    // The polling thread draws the lights: the idle board shows orange and red
    // off and green blinking, never the grey of no board.
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->session().OrangeLED == 2; }));
    EXPECT_EQ(window->session().RedLED, 4);
    EXPECT_NE(window->session().GreenLed, 6);
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->statusPanelText(1, 2) == "IDLE"; }));
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->statusPanelText(1, 1).contains("Controller detected"); }));
    screenshot(*window, "main_window_connected");
    // The line follows the operator's language, there and back.
    for (const auto& [language, said] : {std::pair{"it_IT", "Controller rilevato"},
                                         std::pair{"en_US", "Controller detected"}}) {
        switchLanguage(language);
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(window->statusPanelText(1, 1).endsWith(said))
            << window->statusPanelText(1, 1).toStdString();
    }

    PollingThread* polling = window->pollingThread();
    ASSERT_NE(polling, nullptr);
    ASSERT_TRUE(window->close());
    EXPECT_EQ(window->pollingThread(), nullptr) << "the polling thread ended and was freed";
    const std::string ini = readFile(folder.path() / "Sparvel.ini");
    EXPECT_NE(ini.find("SessionFlag=0"), std::string::npos);
    EXPECT_NE(ini.find("[Layout]"), std::string::npos);
    window.reset(); // the log is written out when the program's objects go
    EXPECT_NE(readFile(folder.path() / "Sparvel.log").find("Controller detected"),
              std::string::npos);
}

TEST_F(BoardWindowTest, WithoutABoardTheWindowOpensAndThePollingThreadRuns) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    EXPECT_EQ(state.CommStatus, TSparvelComm::ccNotConnected);
    ASSERT_NE(window->pollingThread(), nullptr);
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->session().RedLED == 6; }));
    EXPECT_EQ(window->session().OrangeLED, 6);
    EXPECT_EQ(window->session().GreenLed, 6);
    // No board reports an override knob: the operator's setting stands over
    // the polling thread's next two drawings of the lights and sliders.
    window->findChild<QSlider*>("TBFOV")->setValue(80);
    const uint64_t drawn = window->pollingThread()->lightsDrawn();
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->pollingThread()->lightsDrawn() >= drawn + 2; }));
    EXPECT_EQ(window->session().FeedOverrideSet, 80);
    EXPECT_TRUE(window->findChild<QLabel*>("LFeedOvr")->text().endsWith("80%"))
        << window->findChild<QLabel*>("LFeedOvr")->text().toStdString();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return window->statusPanelText(1, 1).contains("Controller not detected"); }));
    screenshot(*window, "main_window_no_board");
    ASSERT_TRUE(window->close());
    EXPECT_NE(readFile(folder.path() / "Sparvel.ini").find("SessionFlag=0"), std::string::npos);
}

TEST_F(BoardWindowTest, ABoardPluggedInLaterIsConnected) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    ASSERT_EQ(state.CommStatus, TSparvelComm::ccNotConnected);
    plugBoard();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->session().OrangeLED == 2; }));
    // Unplugged: the connection is lost and the lights go grey.
    server_.reset();
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccLost; }));
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->session().RedLED == 6; }));
}

TEST_F(BoardWindowTest, ABoardWithOtherFirmwareThatCannotBeUpdatedClosesTheProgram) {
    board::BoardOptions options;
    options.version = "0048";
    plugBoard(options);
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    EXPECT_TRUE(window->closedAtStart());
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text,
              "Firmware update failed. The application must be closed.");
    EXPECT_EQ(window->pollingThread(), nullptr) << "no polling thread for a half-started program";
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isVisible(); }));
    const std::string log = readFile(folder.path() / "Sparvel.log");
    EXPECT_EQ(log.find("success"), std::string::npos) << log;
}

// A board plugged in later whose update fails: the program goes without
// its usual questions (the machine is enabled) and the board hears nothing
// more; the board's restart during the update (unplugged and back) starts no
// second update and shows no second failure.
TEST_F(BoardWindowTest, AFailedUpdateEndsTheProgramWithoutQuestions) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    ASSERT_EQ(state.CommStatus, TSparvelComm::ccNotConnected);
    window->session().MachineEnabled = true;
    board::BoardOptions options;
    options.version = "0048";
    // What both boards were asked, the restarted one's after the first's.
    const auto requests = [&] { return trace.mark(); };
    // The plug notices of the board folder, as the window's own notifier gets
    // them: the board's restart is over once both have come and the window has
    // handled what they posted (should the window's come a little later, it
    // finds the update failed and must ignore them all the same).
    std::atomic<int> arrivals = 0, removals = 0;
    TComponentUSB notices([&] { ++arrivals; }, [&] { ++removals; },
                          DeviceChangeMonitor::Sources{false, boards_.path()});
    int updates = 0;
    size_t requestsAtFailure = 0;
    firmwareUpdate = [&](const std::string&, const std::string&) {
        if (++updates == 1) {
            const int arrived = arrivals;
            server_.reset();
            EXPECT_TRUE(eventuallyWithEvents([&] { return removals > 0; })) << "no removal notice";
            plugBoard(options);
            EXPECT_TRUE(eventuallyWithEvents([&] { return arrivals > arrived; })) << "no arrival notice";
            EXPECT_TRUE(test_support::postedEventsHandled());
        }
        requestsAtFailure = requests();
        return false;
    };
    plugBoard(options);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isVisible(); }, 10000));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(dialogs.texts().count("Firmware update failed. The application must be closed."), 1)
        << dialogs.texts().join(" | ").toStdString();
    for (const auto& shown : dialogs.shown)
        EXPECT_NE(shown.kind, ScriptedDialogService::Shown::Kind::Question) << shown.text.toStdString();
    // Nothing is left to ask the board anything: the polling thread has ended
    // and what the close posted has been handled.
    ASSERT_TRUE(eventuallyWithEvents([&] { return window->pollingThread() == nullptr; }));
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(requests(), requestsAtFailure) << "the failed board got requests";
}

// Unsaved edits are the one thing the forced close offers to keep, and no
// answer keeps the program.
TEST_F(BoardWindowTest, AFailedUpdateOffersOnlyToSaveTheEditsThenEndsTheProgram) {
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
    window->show();
    window->session().MachineEnabled = true;
    window->editor()->insert(QStringLiteral("G0 X1\n"));
    ASSERT_TRUE(window->editor()->isModified());
    dialogs.answers = {QMessageBox::No};
    board::BoardOptions options;
    options.version = "0048";
    plugBoard(options);
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isVisible(); }, 10000));
    std::vector<QString> questions;
    for (const auto& shown : dialogs.shown)
        if (shown.kind == ScriptedDialogService::Shown::Kind::Question)
            questions.push_back(shown.text);
    EXPECT_EQ(questions, (std::vector<QString>{"Save changes to Unnamed?"}));
}

} // namespace
} // namespace sparvel::test
