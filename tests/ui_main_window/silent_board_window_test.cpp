// A board whose process is stopped (SIGSTOP) and later continued (SIGCONT), as
// a board whose processor hangs behind a live USB chip: the window drops it
// as lost, finds it again when it answers, and a board that was moving when
// it fell silent is stopped before anything else, the operator told why.

#include "window_fixture.h"

#include "machine/machine_state.h"
#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_fixture.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace sparvel::test {
namespace {

using test_support::eventuallyWithEvents;

// The simulated board as its own process, in real time.
class BoardProcess {
public:
    BoardProcess(const std::filesystem::path& folder, const std::string& serial) {
        std::vector<std::string> args = {BOARD_SIM_EXE, "--dir", folder.string(), "--serial", serial};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Its control lines would come from standard input: it gets none.
            ::execv(BOARD_SIM_EXE, argv.data());
            ::_exit(127);
        }
    }
    ~BoardProcess() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    void signal(int number) const { ::kill(pid_, number); }

private:
    pid_t pid_ = -1;
};

bool moves(TControllerStatus status) {
    return status != TControllerStatus::csIdle && status != TControllerStatus::csStop &&
           status != TControllerStatus::csStopPause && status != TControllerStatus::csPause &&
           status != TControllerStatus::csLimit;
}

class SilentBoardWindow : public WindowFixture {
protected:
    void SetUp() override {
        test_support::installBoardFolderLink();
        board_ = std::make_unique<BoardProcess>(boards_.path(), "SIL0001");
        ASSERT_TRUE(eventuallyWithEvents(
            [&] { return std::filesystem::exists(boards_.path() / "SIL0001.sock"); }, 10000));
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n", true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->frm().MachineEnabled);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        board_.reset();
    }
    int32_t x() { return state.CInfo().Position.x; }

    // Stops the board's process while it moves, until the window has dropped
    // it and for a while after (`whileSilent` runs then), and continues it.
    void silenceWhileMoving(const std::function<void()>& whileSilent) {
        ASSERT_TRUE(eventuallyWithEvents([&] { return x() > 0 && moves(state.CInfo().MStatus); }));
        board_->signal(SIGSTOP);
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccLost; }, 15000));
        whileSilent();
        test_support::pumpEvents(1500);
        board_->signal(SIGCONT);
    }
    // The window has the board again, which stands still.
    void expectConnectedAndStopped() {
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }, 15000))
            << "the board that answers again is never found";
        ASSERT_TRUE(eventuallyWithEvents([&] { return !moves(state.CInfo().MStatus); }, 5000));
        test_support::pumpEvents(1000); // the axes ramp down
        const int32_t stoppedAt = x();
        test_support::pumpEvents(1000);
        EXPECT_EQ(x(), stoppedAt) << "the board goes on moving";
        EXPECT_FALSE(moves(state.CInfo().MStatus));
        ASSERT_TRUE(eventuallyWithEvents([&] { return !dialogs.shown.empty(); }, 5000));
        EXPECT_EQ(dialogs.shown.back().text.toStdString(),
                  "The board stopped answering while the machine was moving; when it answered again it "
                  "was stopped.");
    }

    test_support::TemporaryBoardFolder boards_{"silent-boards"};
    std::unique_ptr<BoardProcess> board_;
};

TEST_F(SilentBoardWindow, ABoardSilentDuringARunIsFoundAgainAndStopped) {
    const auto path = folder.path() / "long.nc";
    std::ofstream(path) << "G21 G90\nG1 X150 F300\nG1 Y150\nG1 X0\nG1 Y0\nM30\n";
    dialogs.fileNames = {QString::fromStdString(path.string())};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->frm().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    silenceWhileMoving([] {});
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->frm().Running; }));
    expectConnectedAndStopped();
}

TEST_F(SilentBoardWindow, ABoardSilentDuringAJogIsFoundAgainAndStopped) {
    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* focus = window->findChild<QWidget*>("JogImage");
    QTest::keyPress(focus, Qt::Key_Right);
    ASSERT_TRUE(window->isJogging());
    // The key is let go while the board hears nothing.
    silenceWhileMoving([&] { QTest::keyRelease(focus, Qt::Key_Right); });
    expectConnectedAndStopped();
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

} // namespace
} // namespace sparvel::test
