#pragma once
// The whole program's window against a simulated board served in a board
// folder of the test's own: the fixtures the board window tests share.

#include "window_fixture.h"

#include "ui/dialogs/position_dialog.h"
#include "ui/config_window/config_window.h"
#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"
#include "ui/panel/control_buttons_panel.h"
#include "ui/panel/input_frame.h"
#include "ui/panel/message_bar.h"
#include "ui_base/scene/main_view_3d.h"

#include "board_sim/simulated_board.h"
#include "machine/polling_thread.h"
#include "platform/ini_file.h"
#include "tests/support/qt/board_time.h"
#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_rig.h"
#include "ui/operator_acts/operator_runtime.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace sparvel::test {

using test_support::eventuallyWithEvents;

inline void screenshot(QWidget& window, const QString& name) {
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/") + name + ".png");
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the next modal dialog with `answer` once it is up.
inline void answerNextModal(QTimer& poll, const std::function<void(QDialog&)>& answer) {
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&poll, answer] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            answer(*dialog);
        }
    });
    poll.start();
}

class BoardWindowTest : public WindowFixture {
protected:
    // A board of `options` plugged in, running 20 times faster than real time.
    void plugBoard(board::BoardOptions options = {}) {
        rig_.makeBoard(options);
        ASSERT_TRUE(rig_.plugInRunning("SIM0001", 20.0));
    }
    // Where the board stands, in steps.
    std::array<int32_t, 6> boardSteps() { return rig_.steps(); }

    test_support::SimulatedBoardRig rig_{"ui-boards"};
    const test_support::TraceRecorder& trace = rig_.trace;
    std::unique_ptr<board::SimulatedBoard>& board_ = rig_.board;
    std::optional<board::BoardFolderServer>& server_ = rig_.server;
    test_support::TemporaryBoardFolder& boards_ = rig_.folder;
};

// A program run from the operator's side: machine mode, open, compile with
// F9, run, the board ends where the program ends; an MDI line; a zero.
class RunWindowTest : public BoardWindowTest {
protected:
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n", /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->session().MachineEnabled);
    }
    std::string writeProgram(const std::string& text) {
        const auto path = folder.path() / "part.nc";
        std::ofstream(path) << text;
        return path.string();
    }
    // Clicks the command once the window offers it, as the operator does: on a
    // loaded machine the board's first status can come after the click.
    void press(const char* name) {
        ASSERT_TRUE(eventuallyWithEvents([&] {
            window->updateActions();
            return window->action(name)->isEnabled();
        })) << name;
        window->action(name)->trigger();
    }
    bool idle() { return !window->session().Running && rig_.idle(); }
};

} // namespace sparvel::test
