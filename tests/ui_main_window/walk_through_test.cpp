// The README's walk-through on a program folder laid out as scripts/run lays a
// new one: the example machine and settings, demo.nc opened from the File
// menu's command, the machine enabled, Run.

#include "board_window.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <Qsci/qscilexer.h>

#include "ui/config_window/config_gates.h"
#include "wizards/tube/cut_catalogue.h"
#include "wizards/tube/tube_gcode.h"

namespace sparvel::test {
namespace {

class WalkThroughTest : public BoardWindowTest {
protected:
    static std::string example(const char* name) {
        return readFile(std::filesystem::path(SPARVEL_EXAMPLES_DIR) / name);
    }
    void SetUp() override {
        BoardWindowTest::SetUp();
        plugBoard();
    }
    // `machine` is added to the example machine's section.
    void openDemo(const std::string& machine = "") {
        std::ofstream(folder.path() / "Machines.ini") << example("Machines.ini") << machine;
        const auto demo = folder.path() / "demo.nc";
        std::ofstream(demo) << example("demo.nc");
        makeWindow(example("Sparvel.ini") + "Language=1\nCheckForUpdates=0\nEnablePCKeyboardJog=1\n",
                   /*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
        dialogs.fileNames = {QString::fromStdString(demo.string())};
        window->action("OpenNC")->trigger();
        ASSERT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
        window->action("EnableMachine")->trigger();
        ASSERT_TRUE(window->session().MachineEnabled);
    }
    TControllerStatus boardState() {
        return board_->withMachine([](board::BoardMachine& m) { return m.state(); });
    }
    // Run, then wait for the window and the board to be done; notes whether
    // the board was ever in a limit.
    void runToTheEnd(bool& sawLimit) {
        // As the operator sees it: the window shows the board at rest.
        ASSERT_TRUE(eventuallyWithEvents(
            [&] { return state.CInfo().MStatus == TControllerStatus::csIdle; }));
        window->updateActions();
        ASSERT_TRUE(window->action("RunP")->isEnabled());
        window->action("RunP")->trigger();
        ASSERT_TRUE(window->session().Running) << dialogs.texts().join("|").toStdString();
        ASSERT_TRUE(eventuallyWithEvents([&] {
            sawLimit = sawLimit || boardState() == TControllerStatus::csLimit;
            return !window->session().Running && boardState() == TControllerStatus::csIdle;
        }, 60000));
    }
    // The demo ends at X10 Y10 with Z at -95, 400 steps per mm.
    void expectAtTheDemosEnd() {
        const auto steps = boardSteps();
        EXPECT_EQ(steps[0], 4000);
        EXPECT_EQ(steps[1], 4000);
        EXPECT_EQ(steps[2], -95 * 400);
    }
};

// The names a file chooser shows in `folder` with `filter`, as the operator
// sees them in the chooser's list.
QStringList chooserList(const QString& folder, const QString& filter) {
    QFileDialog chooser(nullptr, "Open NC", folder, filter);
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    auto* list = chooser.findChild<QListView*>("listView");
    auto* files = chooser.findChild<QFileSystemModel*>();
    if (list == nullptr || files == nullptr)
        return {};
    QStringList names;
    const auto read = [&] {
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            names << list->model()->index(row, 0, root).data().toString();
        return !names.isEmpty();
    };
    eventuallyWithEvents(read);
    return names;
}

TEST_F(WalkThroughTest, TheDemoRunsToItsEndOnTheExampleMachine) {
    openDemo();
    const auto chooserShown = std::find_if(dialogs.shown.begin(), dialogs.shown.end(), [](const auto& d) {
        return d.kind == ScriptedDialogService::Shown::Kind::OpenFile;
    });
    ASSERT_NE(chooserShown, dialogs.shown.end());
    const auto chooser = *chooserShown;
    EXPECT_TRUE(chooserList(chooser.folder, chooser.filter).contains("demo.nc"))
        << chooserList(chooser.folder, chooser.filter).join("|").toStdString();
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
    screenshot(*window, "main_window_demo_done");
}

// The main window idle and running (its zero buttons then unusable), and the
// configuration window at its smallest on the tool library, in English and
// Italian, at the first size and at 1280 x 800: nothing cut that matters.
TEST_F(WalkThroughTest, TheWindowsShowTheirTextsInBothLanguagesAndSizes) {
    std::ofstream(folder.path() / "rs274ngc.tool_default")
        << "POCKET  FMS     TLO     DIAM    HOLDER  TOOL DESCRIPTION\r\n\r\n"
        << "1       1        -50.500   12.000 0      end mill\r\n";
    openDemo();
    const QFontMetrics editorFont(window->editor()->lexer()->defaultFont());
    const int readableLine = editorFont.horizontalAdvance(QString(36, QLatin1Char('0')));
    const QSize first = window->size();
    const auto shots = [&](const QString& stage) {
        for (const QSize& size : {first, QSize(1280, 800)}) {
            ASSERT_TRUE(test_support::resizeSettled(*window, size));
            EXPECT_GE(window->editor()->width(), readableLine) << stage.toStdString();
            screenshot(*window, QStringLiteral("looks_main_%1_%2x%3")
                                    .arg(stage)
                                    .arg(size.width())
                                    .arg(size.height()));
        }
    };
    ConfigWindow* config = window->configWindow();
    for (const auto& [language, name] : {std::pair{1, "en"}, std::pair{0, "it"}}) {
        config->languageChange(language);
        shots(QStringLiteral("idle_%1").arg(name));

        config->onShow();
        config->selectPage(pgToolLibrary);
        ASSERT_TRUE(test_support::showSettled(*config));
        ASSERT_TRUE(test_support::resizeSettled(*config, config->minimumSizeHint()));
        auto* tree = config->findChild<QTreeWidget*>("TVconfig");
        const QFontMetrics treeFont(tree->font());
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            EXPECT_GE(tree->width(), treeFont.horizontalAdvance((*it)->text(0))) << name;
        screenshot(*config, QStringLiteral("looks_config_smallest_%1").arg(name));
        config->hide();
    }
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(window->session().Running);
    // The zero buttons cannot be used while the program runs, and show it.
    QToolButton* zeroX = nullptr;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->defaultAction() == window->action("ZeroX"))
            zeroX = b;
    ASSERT_NE(zeroX, nullptr);
    window->updateActions();
    ASSERT_FALSE(zeroX->isEnabled());
    EXPECT_NE(zeroX->palette().color(QPalette::Disabled, QPalette::ButtonText),
              zeroX->palette().color(QPalette::Active, QPalette::ButtonText));
    for (const auto& [language, name] : {std::pair{1, "en"}, std::pair{0, "it"}}) {
        config->languageChange(language);
        shots(QStringLiteral("running_%1").arg(name));
    }
    config->languageChange(1);
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
}

// With backlash take-up the run sends a take-up at each reversal; the preview
// counts them too, so the progress reaches 100 % with the last record sent.
TEST_F(WalkThroughTest, WithBacklashTheProgressCountMatchesWhatTheRunSends) {
    openDemo("EnableBacklash=1\nXBacklash=0.05\nYBacklash=0.05\n");
    const int32_t counted = state.TotalCmdCount;
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    EXPECT_EQ(state.PrgProgress.get().CMDSent, counted);
    expectAtTheDemosEnd();
}

// A limit switch trips during the run: Stop brings the board to a stop state,
// a second Stop resets it, a jog moves the machine away and the program runs
// again to its end.
TEST_F(WalkThroughTest, AfterALimitStopResetAndAJogTheDemoRunsAgain) {
    openDemo();
    window->updateActions();
    window->action("RunP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[0] > 400; }));
    board_->withMachine([](board::BoardMachine& m) { m.triggerLimit(); });
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csLimit; }));

    window->updateActions();
    ASSERT_TRUE(window->action("StopP")->isEnabled());
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csStop; }));
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csIdle; }));

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    const int32_t y = boardSteps()[1];
    QTest::keyPress(pad, Qt::Key_Up);
    // Held until the board moves Y.
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[1] > y; }));
    QTest::keyRelease(pad, Qt::Key_Up);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardState() == TControllerStatus::csIdle; }));
    EXPECT_GT(boardSteps()[1], y) << "the jog moved Y";

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
    bool sawLimit = false;
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
}

// Home ALL on the example machine: X, Y and Z at their switches take 0, Z's
// the top of its travel; a jog up from there goes nowhere, and none trips a
// limit, down and back up to the top again.
TEST_F(WalkThroughTest, HomingAllAgreesWithTheSwitchesAndAJogUpTripsNoLimit) {
    openDemo();
    QAction* all = nullptr;
    for (QAction* a : window->findChild<QMenu*>("HomeMenu")->actions())
        if (a->text() == "ALL")
            all = a;
    ASSERT_NE(all, nullptr);
    all->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Homing; }));
    ASSERT_EQ(boardState(), TControllerStatus::csIdle);
    const auto homed = boardSteps();
    EXPECT_EQ(homed[0], 0);
    EXPECT_EQ(homed[1], 0);
    EXPECT_EQ(homed[2], 0);

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(1);
    QWidget* pad = window->findChild<QWidget*>("JogImage");
    bool sawLimit = false;
    const auto noteLimit = [&] {
        sawLimit = sawLimit || boardState() == TControllerStatus::csLimit;
    };
    // The key is held until `released` holds, then let go.
    auto jog = [&](Qt::Key key, const std::function<bool()>& released) {
        QTest::keyPress(pad, key);
        ASSERT_TRUE(eventuallyWithEvents([&] {
            noteLimit();
            return released();
        })) << "the jog never got where it should";
        QTest::keyRelease(pad, key);
        ASSERT_TRUE(eventuallyWithEvents([&] {
            noteLimit();
            return boardState() == TControllerStatus::csIdle &&
                   state.CInfo().MStatus == TControllerStatus::csIdle;
        }));
    };
    // At the top the jog asks for no way at all, and over two seconds of the
    // board's time Z stays there.
    const size_t from = trace.mark();
    const double heldUntil = rig_.machineTimeMs() + 2000;
    jog(Qt::Key_PageUp, [&] { return rig_.machineTimeMs() >= heldUntil; });
    const auto upAtTop = trace.named("CM_JOG_AXIS", from);
    ASSERT_FALSE(upAtTop.empty());
    EXPECT_EQ(test_support::fieldOf(upAtTop.front(), "distance"), "0") << upAtTop.front();
    EXPECT_EQ(boardSteps()[2], 0);
    // Down by 5 mm at least, then held up until Z is back at the top.
    jog(Qt::Key_PageDown, [&] { return boardSteps()[2] <= -5 * 400; });
    EXPECT_LT(boardSteps()[2], 0);
    jog(Qt::Key_PageUp, [&] { return boardSteps()[2] == 0 && boardState() == TControllerStatus::csIdle; });
    EXPECT_FALSE(sawLimit);

    window->findChild<QTabWidget*>("PGControl")->setCurrentIndex(0);
    runToTheEnd(sawLimit);
    EXPECT_FALSE(sawLimit);
    expectAtTheDemosEnd();
}

// A program that leaves the example machine's travel is refused before it
// starts, with a plain message, and nothing moves.
TEST_F(WalkThroughTest, AProgramBeyondTheTravelIsRefusedBeforeItStarts) {
    openDemo();
    const auto deep = folder.path() / "deep.nc";
    std::ofstream(deep) << "G21 G90\nG0 X20 Y20\nG1 Z-200 F300\nG0 Z5\nM30\n";
    dialogs.fileNames = {QString::fromStdString(deep.string())};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    window->updateActions();
    window->action("RunP")->trigger();
    EXPECT_FALSE(window->session().Running);
    EXPECT_TRUE(dialogs.texts().contains("The toolpath is out of limits")) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
}

// The tube wizard's program for a ring at X 100 with the rotary A axis, on the
// example machine with the tube's top at Z -100: its drawing goes round the A
// axis' origin, below Y 0 and above Z 0, while the machine's Y stays at 0 and
// Z at the pierce height.
TEST_F(WalkThroughTest, TheTubeWizardsRotaryProgramIsNotRefusedForItsDrawing) {
    openDemo();
    tube::TubeCutList cuts;
    cuts.add(*tube::buildCell(8, {100, 0, 0, 0, 0}, tube::TubeDimensions{40, 0, 0}).cut);
    tube::TubeGCodeSettings settings;
    settings.pipe.DiametroTubo = 80;
    settings.pipe.Altezzasfondamento = 5;
    settings.pipe.AltezzaTaglio = 2;
    settings.pipe.Feed = settings.pipe.FeedSF = 500;
    settings.pipe.PipeCutUseAAxis = true;
    const auto ring = folder.path() / "ring.nc";
    std::ofstream(ring) << "G10 L2 P1 Z-100\n"
                        << tube::generateTubeProgramText(cuts, settings) << "M2\n";
    dialogs.fileNames = {QString::fromStdString(ring.string())};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK) << window->statusPanelText(2, 2).toStdString();
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return state.CInfo().MStatus == TControllerStatus::csIdle; }));
    window->updateActions();
    window->action("RunP")->trigger();
    EXPECT_FALSE(dialogs.texts().contains("The toolpath is out of limits"))
        << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(window->session().Running);
    ASSERT_TRUE(eventuallyWithEvents([&] { return boardSteps()[2] != 0; }));
    window->action("StopP")->trigger();
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->session().Running; }));
    EXPECT_EQ(boardSteps()[1], 0) << "Y never moves";
}

} // namespace
} // namespace sparvel::test
