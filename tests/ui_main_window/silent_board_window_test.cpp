// A board whose process is stopped (SIGSTOP) and later continued (SIGCONT), as
// a board whose processor hangs behind a live USB chip: the window drops it
// as lost, finds it again when it answers, and a board that was moving when
// it fell silent is stopped before anything else, the operator told what
// happened. Whatever the window says meanwhile is left unanswered: a message
// that held up the watch for the board's return, or Stop, would let the board
// go on unseen.

#include "card_run.h"
#include "window_fixture.h"

#include "machine/machine_state.h"
#include "machine/sd_file_manager.h"
#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_rig.h"
#include "ui/dialogs/tool_lib_window.h"
#include "ui/sd/sd_page.h"
#include "ui/sd/sd_tree_model.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sparvel::test {
namespace {

using test_support::BoardProcess;
using test_support::eventuallyWithEvents;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

bool moves(TControllerStatus status) {
    return status != TControllerStatus::csIdle && status != TControllerStatus::csStop &&
           status != TControllerStatus::csStopPause && status != TControllerStatus::csPause &&
           status != TControllerStatus::csLimit;
}

const char* const kStopped = "The board stopped answering while the machine was moving; when it "
                             "answered again it was stopped.";
const char* const kCameToRest = "The board stopped answering while the machine was moving; when it "
                                "answered again it had already come to rest.";
const char* const kStoppedByStop = "The board stopped answering while the machine was moving; "
                                   "when it answered again Stop had stopped it.";
const char* const kLinkFailed = "Program ended for USB communication failure";

// Stops the board's process once `when` holds and continues it six seconds
// later, on a timer of its own: it goes on inside any event loop the window
// runs (a homing, a message waiting for its OK), where the test's own code
// cannot.
class Freeze {
public:
    Freeze(const BoardProcess& board, const MachineState& state, std::function<bool()> when,
           std::function<void()> onceLost = {})
        : board_(board), state_(state), when_(std::move(when)), onceLost_(std::move(onceLost)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    std::optional<Clock::time_point> stoppedAt, continuedAt;
    bool reconnected = false;

private:
    void tick() {
        const auto now = Clock::now();
        if (!stoppedAt) {
            if (when_()) {
                board_.signal(SIGSTOP);
                stoppedAt = now;
            }
        } else if (!continuedAt) {
            if (onceLost_ && state_.CommStatus == TSparvelComm::ccLost)
                std::exchange(onceLost_, {})();
            if (now - *stoppedAt >= std::chrono::seconds(6)) {
                board_.signal(SIGCONT);
                continuedAt = now;
            }
        } else if (state_.CommStatus == TSparvelComm::ccConnected) {
            reconnected = true;
            timer_.stop();
        }
    }

    const BoardProcess& board_;
    const MachineState& state_;
    std::function<bool()> when_;
    std::function<void()> onceLost_;
    QTimer timer_;
};

class SilentBoardWindow : public WindowFixture {
protected:
    void SetUp() override {
        fs::create_directory(card_);
        ASSERT_TRUE(rig_.startProcess("SIL0001", {"--card", card_.string()}));
        std::string settings = "[Settings]\nLanguage=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n";
        if (!machineProfile_.empty()) {
            std::ofstream(folder.path() / "Machines.ini") << machineProfile_;
            settings += "Machine=Bench\n";
        }
        makeWindow(settings, true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->session().MachineEnabled);
        // Nobody clicks OK: a modal message waits longer than the test's checks.
        dialogs.holdMessagesMs = 20000;
    }
    void TearDown() override {
        freeze_.reset();
        WindowFixture::TearDown();
    }
    int32_t x() { return state.CInfo().Position.x; }
    bool movingX() { return x() > 0 && moves(state.CInfo().MStatus); }

    void freezeWhen(std::function<bool()> when, std::function<void()> onceLost = {}) {
        freeze_ = std::make_unique<Freeze>(*board_, state, std::move(when), std::move(onceLost));
    }

    void openAndCompile(const std::string& program) {
        const auto path = folder.path() / "long.nc";
        std::ofstream(path) << program;
        dialogs.fileNames = {QString::fromStdString(path.string())};
        window->action("OpenNC")->trigger();
        ASSERT_TRUE(window->session().CompiledOK);
        window->updateActions();
    }

    // The board answered again, got a stop within two seconds of its first
    // answer, and now stands still, with the window connected to it; nothing
    // the window said waited for an OK.
    void expectStoppedSoonAfterAnswering() {
        ASSERT_TRUE(eventuallyWithEvents([&] { return freeze_ && freeze_->stoppedAt; }, 30000))
            << "the board never moved";
        ASSERT_TRUE(eventuallyWithEvents([&] { return freeze_->reconnected; }, 60000))
            << "the board that answers again is never found";
        const auto continued = std::chrono::floor<std::chrono::milliseconds>(*freeze_->continuedAt);
        std::optional<int64_t> answered, stopped;
        for (const test_support::TracedRequest& r : rig_.trace.requests()) {
            if (r.at < continued)
                continue;
            const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   r.at.time_since_epoch()).count();
            if (!answered)
                answered = ms;
            if (!stopped && r.text.starts_with("CM_STOP"))
                stopped = ms;
        }
        ASSERT_TRUE(answered);
        ASSERT_TRUE(stopped) << "no stop reached the board";
        EXPECT_LE(*stopped - *answered, 2000) << "the stop came late";

        ASSERT_TRUE(eventuallyWithEvents([&] { return !moves(state.CInfo().MStatus); }, 5000));
        ASSERT_TRUE(holdsStillFor(3)) << "the axes never ramp down";
        const int32_t stoppedAt = x();
        waitForStatusReads(7); // a second of the window's watch over a board at rest
        EXPECT_EQ(x(), stoppedAt) << "the board goes on moving";
        EXPECT_FALSE(moves(state.CInfo().MStatus));
        for (const auto& shown : dialogs.shown)
            EXPECT_FALSE(shown.kind == ScriptedDialogService::Shown::Kind::Message && shown.modal)
                << "waits for an OK: " << shown.text.toStdString();
    }
    // Until the window has read the board's status `reads` more times.
    void waitForStatusReads(size_t reads) {
        const size_t from = rig_.trace.statusReads();
        ASSERT_TRUE(eventuallyWithEvents([&] { return rig_.trace.statusReads() >= from + reads; }, 10000))
            << "the window stopped reading the board";
    }
    // X as the window shows it stays where it is over `reads` status reads.
    bool holdsStillFor(size_t reads) {
        int32_t at = x();
        size_t from = rig_.trace.statusReads();
        return eventuallyWithEvents([&] {
            if (x() != at) {
                at = x();
                from = rig_.trace.statusReads();
            }
            return rig_.trace.statusReads() >= from + reads;
        }, 10000);
    }
    // The requests the board read after it was continued.
    std::vector<std::string> requestsAfterContinue() {
        return rig_.trace.since(*freeze_->continuedAt);
    }
    QStringList texts() const { return dialogs.texts(); }

    test_support::SimulatedBoardRig rig_{"silent-boards"};
    fs::path card_ = rig_.folder.path() / "card";
    std::unique_ptr<BoardProcess>& board_ = rig_.process;
    std::unique_ptr<Freeze> freeze_;
    std::string machineProfile_; // "Machines.ini", when the test needs one
};

const char* const kLongProgram = "G21 G90\nG1 X150 F300\nG1 Y150\nG1 X0\nG1 Y0\nM30\n";

TEST_F(SilentBoardWindow, ABoardSilentDuringARunIsStoppedAsSoonAsItAnswers) {
    openAndCompile(kLongProgram);
    freezeWhen([&] { return movingX(); });
    window->action("RunP")->trigger();
    expectStoppedSoonAfterAnswering();
    EXPECT_FALSE(window->session().Running);
    EXPECT_TRUE(texts().contains(kLinkFailed));
    EXPECT_TRUE(texts().contains(kStopped));
}

TEST_F(SilentBoardWindow, ABoardSilentDuringAJogIsStoppedAsSoonAsItAnswers) {
    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    // The key is let go while the board hears nothing.
    freezeWhen([&] { return movingX(); }, [&] { QTest::keyRelease(focus, Qt::Key_Right); });
    QTest::keyPress(focus, Qt::Key_Right);
    ASSERT_TRUE(window->isJogging());
    expectStoppedSoonAfterAnswering();
    EXPECT_TRUE(texts().contains(kStopped));
    const QString stopped = window->statusPanelText(2, 2);
    EXPECT_TRUE(stopped.startsWith("The board stopped answering")) << stopped.toStdString();

    // Silent again, standing still, and found again: the earlier loss's
    // message goes with it.
    board_->signal(SIGSTOP);
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccLost; }, 15000));
    EXPECT_EQ(window->statusPanelText(2, 2), stopped);
    board_->signal(SIGCONT);
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }, 15000));
    EXPECT_EQ(window->statusPanelText(2, 2), "");
}

TEST_F(SilentBoardWindow, ABoardSilentDuringHomingGetsAStopAndNoMoveToTheHomePosition) {
    QAction* all = nullptr;
    for (QAction* a : window->findChild<QMenu*>("HomeMenu")->actions())
        if (a->text() == "ALL")
            all = a;
    ASSERT_NE(all, nullptr);
    freezeWhen([&] { return window->session().Homing && moves(state.CInfo().MStatus); });
    // The homing holds the window's thread, pumping its events, until it ends.
    QTimer::singleShot(0, all, &QAction::trigger);
    expectStoppedSoonAfterAnswering();
    for (const std::string& r : requestsAfterContinue())
        EXPECT_FALSE(r.starts_with("CM_MOVE") || r.starts_with("CM_HOME")) << r;
    EXPECT_EQ(window->session().HomeStatus.get().axes, (std::array<bool, 6>{}));
    EXPECT_TRUE(texts().contains("Homing stopped: the board did not answer. It was sent a stop and "
                                 "no further move; no axis counts as homed."));
    // Whether the board took the stop sent at the homing's end or the one
    // sent when it answered, the last word says which.
    EXPECT_TRUE(texts().contains(kStopped) || texts().contains(kStoppedByStop)) << texts().join("|").toStdString();
    EXPECT_FALSE(texts().contains(kCameToRest));
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_silent_board.png"));
    ASSERT_TRUE(test_support::resizeSettled(*window, QSize(1280, 800)));
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_silent_board_1280x800.png"));
}

// Tool measuring over a sensor some 50 mm below Z's top, probed slowly: the
// board falls silent on the way down.
class SilentBoardToolWindow : public SilentBoardWindow {
protected:
    void SetUp() override {
        machineProfile_ = "[Bench]\nXResolution=800\nYResolution=640\nZResolution=1000\n"
                          "XMin Limit=-10\nXMax Limit=600\nYMin Limit=-20\nYMax Limit=400\n"
                          "ZMin Limit=-80\nZMax Limit=5\n"
                          "SensorCoordX=5\nSensorCoordY=5\nToolMeasureSpeed=20\n";
        SilentBoardWindow::SetUp();
    }
};

TEST_F(SilentBoardToolWindow, ABoardSilentWhileMeasuringIsStoppedAndTheMeasuringEnds) {
    auto* measuring = window->findChild<ToolLibraryWindow*>("FToolLib");
    ASSERT_NE(measuring, nullptr);
    freezeWhen([&] {
        return window->session().Running && moves(state.CInfo().MStatus) && state.CInfo().Position.z < -500;
    });
    bool ended = false;
    QTimer::singleShot(0, measuring, [&] {
        measuring->startMeasuring();
        measuring->exec();
        ended = true;
    });
    expectStoppedSoonAfterAnswering();
    EXPECT_TRUE(ended) << "the measuring goes on without its board";
    EXPECT_LT(measuring->sequence().MeasureToolStep(), kLastMeasureToolStep);
    EXPECT_FALSE(measuring->sequence().completed());
    for (const std::string& r : requestsAfterContinue())
        EXPECT_FALSE(r.starts_with("CM_MOVE") || r.starts_with("CM_PROBE")) << r;
    EXPECT_FALSE(window->session().Running);
    EXPECT_TRUE(texts().contains(kLinkFailed));
    EXPECT_FALSE(texts().contains("Probe command error."));
    EXPECT_TRUE(texts().contains(kStopped));
}

// The operator clicks Stop as soon as the board falls silent: the stop is
// heard before the board is dropped, and when it answers again the operator
// is told that Stop stopped it.
TEST_F(SilentBoardWindow, AStopClickedWhenTheBoardFellSilentIsSaidToHaveStoppedIt) {
    openAndCompile(kLongProgram);
    freezeWhen([&] { return movingX(); });
    ASSERT_TRUE(startCardRun(*window, dialogs, "long.spv")) << texts().join("|").toStdString();
    ASSERT_TRUE(eventuallyWithEvents([&] { return freeze_->stoppedAt.has_value(); }, 20000));
    ASSERT_EQ(state.CommStatus, TSparvelComm::ccConnected);
    QToolButton* stop = buttonFor("StopP");
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(eventuallyWithEvents([&] { return freeze_->reconnected; }, 20000));
    ASSERT_TRUE(eventuallyWithEvents([&] { return texts().contains(kStoppedByStop); }, 5000))
        << texts().join("|").toStdString();
    EXPECT_FALSE(texts().contains(kCameToRest));
    EXPECT_EQ(state.CInfo().MStatus, TControllerStatus::csStop);
}

TEST_F(SilentBoardWindow, ABoardSilentDuringACardRunIsStoppedAsSoonAsItAnswers) {
    openAndCompile(kLongProgram);
    freezeWhen([&] { return movingX(); });
    ASSERT_TRUE(startCardRun(*window, dialogs, "long.spv")) << texts().join("|").toStdString();
    expectStoppedSoonAfterAnswering();
    EXPECT_TRUE(texts().contains(kStopped));
}

} // namespace
} // namespace sparvel::test
