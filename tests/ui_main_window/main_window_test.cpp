// The main window's commands where the operator finds them, their shortcuts,
// a language switch there and back, and the close questions on the window.

#include "window_fixture.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "platform/qt/catalogue_translator.h"
#include "tests/support/qt/wait.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/custom_buttons_window.h"
#include "ui/operator_acts/operator_runtime.h"

#include <QAction>
#include <fstream>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QApplication>
#include <QGuiApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace sparvel::test {
namespace {

// The captions of a place's items in order, "-" for a separator.
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        // A separator becomes "-", so the expected lists pin where each group breaks. An action
        // named CustomMenu is left out entirely, with neither caption nor dash, so the help menu's
        // expected list holds whether or not a custom item is configured.
        if (a->isSeparator())
            out << "-";
        else if (a->objectName() != "CustomMenu")
            out << a->text();
    }
    return out;
}

// Each test builds its own window with makeWindow, optionally from the text of a settings file. It
// then reads what the window shows, the fixture's scripted dialogs (the shown records, and the
// answers and file names queued for the next questions and choosers), its folder of written files,
// and the program-wide state.
class MainWindowTest : public WindowFixture {};

// For each place, compares the full ordered list of captions, so an added, missing or moved
// command fails the test.
TEST_F(MainWindowTest, CommandsStandWhereTheOperatorLooksForThem) {
    makeWindow();
    // Keyed by object name. Each name is looked up as a menu first and then as a tool bar, so one
    // map covers both kinds of place.
    const std::map<QString, QStringList> expected = {
        {"FileMenu", {"New", "Open NC", "Reopen", "-", "Save", "Save as", "-", "Exit"}},
        {"SetupMenu", {"Configuration", "Coordinate systems", "Tool library", "Maintenance"}},
        {"ViewMenu", {"Show contouring nodes", "Show work extents", "Follow tool"}},
        {"OperationsMenu",
         {"Circular drilling", "Linear drilling", "3D scanner", "Working cycle", "Taglio Tubi"}},
        {"HelpMenu", {"&Help", "Sparvel web", "Check for updates", "&About", "Changelog"}},
        {"ToolBar1",
         {"New", "Open NC", "Save", "Save on SD", "-", "Configuration", "Coordinate systems",
          "Tool library", "User variables", "-", "Compile", "View", "-", "3D scanner", "Debug",
          "THC"}},
        {"MachineToolBar",
         {"Enable/Disable machine", "-", "Spindle CW", "Spindle CCW", "-", "Flood", "Mist",
          "Home", "-", "Aux1", "Aux2", "Aux3", "Aux4", "Aux5", "Aux6", "Aux7", "Aux8", "-",
          "Macro A", "Macro B", "Macro C", "Macro D"}},
        {"EditorToolBar",
         {"Compile", "Simulate", "Cut", "Copy", "Paste", "Undo", "Find", "Replace",
          "Feed finder"}},
        {"SDToolBar", {"Update", "New Folder", "Delete", "Start program"}},
    };
    for (const auto& [place, items] : expected) {
        const std::string name = place.toStdString();
        // A name that is neither a menu nor a tool bar records a failure without stopping the
        // loop, so every remaining place is still checked.
        if (QMenu* m = window->menu(name))
            EXPECT_EQ(captions(m->actions()), items) << name;
        else if (QToolBar* t = window->toolBar(name))
            EXPECT_EQ(captions(t->actions()), items) << name;
        else
            ADD_FAILURE() << "no " << name;
    }
    // The editor's right-click menu is checked apart, since it is neither a menu bar entry nor a
    // tool bar.
    EXPECT_EQ(captions(window->editorPopup()->actions()),
              (QStringList{"Cut", "Copy", "Paste", "Undo", "Select all", "-", "Compile",
                           "Simulate to here", "Set Start Block"}));
    // Hints where the tool bar says more than the caption.
    EXPECT_EQ(window->action("CoordSystem")->toolTip(), "System coordinates");
    EXPECT_EQ(window->action("SetVar")->toolTip(), "User Variables");
    EXPECT_EQ(window->action("OpScanner3D")->toolTip(), "3D Scanner");
}

// Hand-edited files at start: each line not loaded is named, by file and
// line, in the operator's language; the rest loads.
TEST_F(MainWindowTest, LinesOfTheToolAndVariableFilesNotLoadedAreNamedAtStart) {
    std::ofstream(folder.path() / "rs274ngc.tool_default")
        << "h\r\n\r\n1 1 10.000 6.000 0 mill\r\n1 2 12.000 6.000 0 again\r\n";
    // The second line is the one refused, with the minimum-above-maximum message. The first line,
    // Speed, must still load.
    std::ofstream(folder.path() / "UserVariables.var")
        << "Speed,1,100,0,10,1,50\r\nUpside,0,1,5,2,0,2\r\n";
    // Language=0 selects Italian, so the load messages must come out in Italian.
    makeWindow("[Settings]\nLanguage=0\nCheckForUpdates=0\n");
    // The tool file's message comes before the variable file's, matching the order the two files
    // are loaded.
    ASSERT_GE(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text.toStdString(),
              "rs274ngc.tool_default, riga 4: la sua posizione è già data in una riga "
              "precedente. La riga non è stata caricata.");
    EXPECT_EQ(dialogs.shown[1].text.toStdString(),
              "UserVariables.var, riga 2: il minimo è maggiore del massimo. La riga non è stata "
              "caricata.");
    // Refusing one line does not drop the file: the valid Speed line becomes variable 0.
    EXPECT_EQ(window->runtime().state().UserVariables.get(0).name, "Speed");
}

// The shortcuts are compared as QKeySequence's portable text, so "Ctrl+X" reads the same on every
// platform.
TEST_F(MainWindowTest, ShortcutsReachTheirCommands) {
    makeWindow();
    const std::map<std::string, QString> shortcuts = {
        {"Cut", "Ctrl+X"},       {"Copytext", "Ctrl+C"},  {"Paste", "Ctrl+V"},
        {"Undo", "Ctrl+Z"},      {"Compile", "F9"},       {"SimToHere", "F4"},
        {"MyFind", "Ctrl+F"},    {"Select_all", "Ctrl+A"},
    };
    for (const auto& [name, keys] : shortcuts)
        EXPECT_EQ(window->action(name)->shortcut().toString(), keys) << name;
    // Latching buttons: the first four aux outputs, the simulation, the machine switch.
    for (const char* name : {"Aux1", "Aux4", "Simulate", "EnableMachine", "THCbt"})
        EXPECT_TRUE(window->action(name)->isCheckable()) << name;
    // Plain one-shot commands, which must not stay latched after a press.
    for (const char* name : {"RunP", "Compile"})
        EXPECT_FALSE(window->action(name)->isCheckable()) << name;
}

TEST_F(MainWindowTest, ALanguageSwitchRetranslatesEveryCaptionAndBack) {
    makeWindow();
    // The English texts are captured up front, so the switch back can be compared with exactly
    // what was shown at the start.
    const QString english = window->action("Compile")->text();
    const QString fileMenu = window->menu("FileMenu")->title();
    const QString workTab = window->findChild<QTabWidget*>("PGControl")->tabText(0);
    ASSERT_EQ(english, "Compile");

    // A new window has no program, so its title ends with the untitled word that the language
    // switch must also translate.
    const QString untitled = window->windowTitle();
    ASSERT_TRUE(untitled.endsWith("Unnamed")) << untitled.toStdString();
    // The test checks only after the posted events are handled, so a retranslation that runs from
    // queued events counts.
    switchLanguage("it_IT");
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window->action("Compile")->text(), "Compila");
    EXPECT_TRUE(window->windowTitle().endsWith("Senzanome")) << window->windowTitle().toStdString();
    // The status bar's session panel is built from a translated prefix followed by a time, so only
    // its end is compared.
    EXPECT_TRUE(window->statusPanelText(1, 1).endsWith("Inizio sessione: "))
        << window->statusPanelText(1, 1).toStdString();
    // The picture is taken only once the window has settled on screen, so the saved image shows
    // the final Italian layout.
    ASSERT_TRUE(test_support::showSettled(*window));
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_italian.png"));
    // In Italian the File menu title and Stop are the same words as in English; these checks hold
    // that they are still set, not blanked.
    EXPECT_EQ(window->menu("FileMenu")->title(), "&File");
    EXPECT_EQ(window->action("StopP")->text(), "Stop");
    EXPECT_EQ(window->findChild<QTabWidget*>("PGControl")->tabText(0), "Lavoro");
    switchLanguage("de_DE");
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window->action("Compile")->text(), "Kompilieren");
    EXPECT_EQ(window->menu("FileMenu")->title(), "&Datei");

    // Switching back must restore every captured English text exactly, so nothing may keep a stale
    // translation.
    switchLanguage("en_US");
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window->action("Compile")->text(), english);
    EXPECT_EQ(window->windowTitle(), untitled);
    EXPECT_TRUE(window->statusPanelText(1, 1).endsWith("Session start: "))
        << window->statusPanelText(1, 1).toStdString();
    EXPECT_EQ(window->menu("FileMenu")->title(), fileMenu);
    EXPECT_EQ(window->findChild<QTabWidget*>("PGControl")->tabText(0), workTab);
}

// With the machine enabled and a program running, close is refused with only a balloon hint. No
// question is asked, so exactly one dialog is recorded.
TEST_F(MainWindowTest, CloseWhileTheEnabledMachineRunsOnlyHintsToStop) {
    makeWindow();
    window->show();
    window->session().MachineEnabled = true;
    window->session().Running = true;
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogService::Shown::Kind::Balloon);
    EXPECT_EQ(dialogs.shown[0].text, "Stop machine.");
    EXPECT_TRUE(window->isVisible());

    // Enabled but idle: the question, and No keeps the window.
    window->session().Running = false;
    // Each queued answer is consumed by the next question. No refuses the close, and the Yes
    // queued after it lets the next close go through.
    dialogs.answers = {QMessageBox::No};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.shown.back().text, "Are you sure you want to close?");
    EXPECT_EQ(dialogs.shown.back().caption, "Machine is enabled");
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_TRUE(window->close());
}

// Homing counts like running: the close is refused with a balloon rather than a question.
TEST_F(MainWindowTest, CloseDuringHomingOnlyHintsToStop) {
    makeWindow();
    window->show();
    window->session().MachineEnabled = true;
    window->session().Homing = true;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.shown.back().kind, ScriptedDialogService::Shown::Kind::Balloon);
    // Both flags are cleared again, so the window no longer stands in a homing, enabled state when
    // it goes away.
    window->session().Homing = false;
    window->session().MachineEnabled = false;
}

// A card run alone, with the machine disabled, asks its own question. No keeps the window, and the
// warning says the work goes on after quitting.
TEST_F(MainWindowTest, CloseDuringACardRunAsksAfterTheOtherQuestions) {
    makeWindow();
    window->show();
    window->session().RunningSD = true;
    dialogs.answers = {QMessageBox::No};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.shown.back().caption, "SD work running");
    EXPECT_EQ(dialogs.shown.back().text,
              "A work is running on SD. Quit Sparvel-CNC?\nThe work will continue to run.");
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_TRUE(window->close());
}

// Without a board an MDI line is refused as a run is, never logged as done.
TEST_F(MainWindowTest, AnMdiLineWithoutABoardSaysNoBoardIsConnected) {
    // No board is connected in this fixture, so the MDI line must be refused the way a run would
    // be.
    makeWindow();
    window->show();
    window->session().MachineEnabled = true;
    auto* mdi = window->findChild<QComboBox*>("MDI");
    // Enabled by hand, so the Return key reaches the combo's line edit even without a board.
    mdi->setEnabled(true);
    mdi->setCurrentText("G0 X10");
    QTest::keyClick(mdi->lineEdit(), Qt::Key_Return);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, "Controller not detected");
    EXPECT_FALSE(window->session().Running);
    // Checks the log lines still waiting to be written after posted events are handled, so an MDI
    // entry logged late would be caught too.
    ASSERT_TRUE(test_support::postedEventsHandled());
    for (const std::string& line : window->runtime().log().pendingLines())
        EXPECT_EQ(line.find("Comando MDI"), std::string::npos) << line;
    // The refused line must not enter the combo's history list.
    EXPECT_EQ(mdi->count(), 0) << "a refused line is not kept in the history";
    window->session().MachineEnabled = false;
}

TEST_F(MainWindowTest, ClosingWritesTheSettingsAndTheLayout) {
    makeWindow();
    window->show();
    // The resize happens before showSettled, so the width written at the close is the one set
    // here.
    window->resize(1100, 800);
    ASSERT_TRUE(test_support::showSettled(*window));
    ASSERT_TRUE(window->close());
    // The whole file is read into one string, and each check looks for a literal key=value or
    // section header in it.
    std::ifstream in(folder.path() / "Sparvel.ini");
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("SessionFlag=0"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Layout]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Width=1100"), std::string::npos) << ini;
    // "[0]" is the section header of the first tool-bar band in the saved layout.
    EXPECT_NE(ini.find("[0]"), std::string::npos) << "the first tool-bar band\n" << ini;
}

// The size and place saved on a bigger screen, or partly off this one, come
// back inside this screen's room: the whole window, down to its status bar.
TEST_F(MainWindowTest, AWindowSavedOnABiggerScreenComesBackWholeOnThisOne) {
    // The available geometry leaves out the space the desktop keeps for its own panels, so the
    // window must fit in what is left.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect saved;
    };
    // As an example, with a room of 1920x1040 at 0,0, the second case is saved at 1419,739 with
    // size 1720x840. That reaches far past the right and bottom edges, and the window must be
    // moved back in, keeping its size since the size fits.
    const Case cases[] = {
        {"bigger than the screen", QRect(room.topLeft(), room.size() + QSize(320, 224))},
        {"past the bottom right corner",
         QRect(room.right() - 500, room.bottom() - 300, room.width() - 200, room.height() - 200)},
        {"above and left of the screen",
         QRect(room.left() - 900, room.top() - 700, room.width() - 100, room.height() - 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The [Layout] section is built from the case, so each window starts from that saved place
        // and size.
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n[Layout]\nLeft=" +
                   std::to_string(c.saved.left()) + "\nTop=" + std::to_string(c.saved.top()) +
                   "\nWidth=" + std::to_string(c.saved.width()) +
                   "\nHeight=" + std::to_string(c.saved.height()) + "\n");
        ASSERT_TRUE(test_support::showSettled(*window));
        // The frame includes the desktop's title bar and borders, so the decorations must fit as
        // well as the client area.
        EXPECT_TRUE(room.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        QStatusBar* status = window->statusBar();
        // The status bar's bottom-right pixel, mapped to screen coordinates, proves the lowest
        // part of the window is on screen.
        EXPECT_TRUE(room.contains(status->mapToGlobal(status->rect().bottomRight())));
        // Where it fits, the window keeps the size it was saved at.
        if (c.saved.width() <= room.width() && c.saved.height() <= room.height()) {
            EXPECT_EQ(window->geometry().size(), c.saved.size());
        }
        // Closing and resetting gives the next case a freshly built window that reads its own
        // saved layout.
        window->close();
        window.reset();
    }
}

// A floating read-out panel saved on a bigger screen, or past its edges,
// comes back wholly on this one, as the main window does.
TEST_F(MainWindowTest, AFloatingReadoutPanelSavedOffThisScreenComesBackOnIt) {
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect saved;
    };
    // The first two cases keep a small 300x200 panel but place it wholly off the screen; the third
    // is larger than the room.
    const Case cases[] = {
        {"past the bottom right corner", QRect(room.right() + 400, room.bottom() + 300, 300, 200)},
        {"above and left of the screen", QRect(room.left() - 900, room.top() - 700, 300, 200)},
        {"bigger than the screen", QRect(room.topLeft(), room.size() + QSize(400, 300))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The [DRO panel] section saves the panel as floating (Floating=1) and not docked on the
        // left (DockLeft=0), at the case's place and size.
        makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\n[DRO panel]\nFloating=1\nDockLeft=0\nLeft=" +
                   std::to_string(c.saved.left()) + "\nTop=" + std::to_string(c.saved.top()) +
                   "\nWidth=" + std::to_string(c.saved.width()) +
                   "\nHeight=" + std::to_string(c.saved.height()) + "\n");
        ASSERT_TRUE(test_support::showSettled(*window));
        auto* panel = window->findChild<QDockWidget*>("Panel7");
        ASSERT_NE(panel, nullptr);
        // The panel must still float. Docking it would trivially satisfy the containment check, so
        // this rules that out.
        ASSERT_TRUE(panel->isFloating());
        const QRect frame = panel->frameGeometry();
        EXPECT_TRUE(room.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        window->close();
        window.reset();
    }
}

// Texts whose source words are the program's own, misspelt, read right in
// English: each shows as written on the right, never as on the left.
TEST_F(MainWindowTest, MisspeltSourceTextsReadRightInEnglish) {
    makeWindow();
    struct Case {
        const char* source;
        const char* shown;
    };
    const Case cases[] = {
        {"Number of Row:", "Number of Rows:"},
        {"Enter the SPV filename without extention or check for output use",
         "Enter the SPV filename without extension or check for output use"},
    };
    // Gathers the labels of every widget in the application, including those of windows not yet
    // shown, so texts on any page count.
    QStringList labels;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* label = qobject_cast<QLabel*>(w))
            labels << label->text();
    for (const Case& c : cases) {
        // Each corrected caption must appear, and its misspelt source must appear nowhere.
        EXPECT_TRUE(labels.contains(QString::fromLatin1(c.shown))) << c.shown;
        EXPECT_FALSE(labels.contains(QString::fromLatin1(c.source))) << c.source;
    }
    // The same correction also reaches texts looked up through qtr at run time, not only the
    // captions set on labels.
    EXPECT_EQ(qtr("The extention must not be .SPV"), QStringLiteral("The extension must not be .SPV"));
}

TEST_F(MainWindowTest, OemBrandingAddsItsMenuItemAndHidesTheProductWeb) {
    // The branding values go into the program-wide state before makeWindow, so the window reads
    // them while it is built.
    state.CustomMenu.set("Maker site");
    state.CustomLink.set("https://example.invalid/");
    state.RemoveSparvelWeb = true;
    makeWindow();
    QStringList items;
    for (QAction* a : window->menu("HelpMenu")->actions())
        items << a->text();
    // The custom item is looked up by its caption among the Help menu's actions.
    EXPECT_TRUE(items.contains("Maker site"));
    // The product web command stays in the menu but is hidden.
    EXPECT_FALSE(window->action("ProductWeb1")->isVisible());
}

// The OEM options hide the pages and the editor from the start, and a Save on
// the configuration window shows them again; the read-out panel takes the
// colour of the settings, its letters white on a dark panel.
TEST_F(MainWindowTest, HiddenPagesAndThePanelColourFollowTheSettings) {
    // DROPanel=99 is read as a colour whose low byte is red: 99 gives QColor(99, 0, 0). That is
    // dark, so the read-out letters must be white.
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nHideWorkJogMdi=1\n"
               "HideGcodeEditor=1\n[Colors]\nDROPanel=99\n");
    window->show();
    auto* pages = window->findChild<QTabWidget*>("PGControl");
    auto* files = window->findChild<QTabWidget*>("PageControl1");
    // The editor page stays in the tab widget but is hidden, so its index is found once and
    // checked with isTabVisible.
    const int editorTab = files->indexOf(window->findChild<QWidget*>("EditorPage"));
    ASSERT_GE(editorTab, 0);
    // With HideWorkJogMdi the whole PGControl page set is hidden, not single tabs.
    EXPECT_FALSE(pages->isVisible());
    EXPECT_FALSE(files->isTabVisible(editorTab));
    const QPalette panel = window->findChild<QWidget*>("ReadoutPanel")->palette();
    EXPECT_EQ(panel.color(QPalette::Window), QColor(99, 0, 0));
    EXPECT_EQ(panel.color(QPalette::WindowText), QColor(Qt::white));

    // The operator clears both options and saves.
    auto* config = window->findChild<QDialog*>("Fconfig");
    ASSERT_NE(config, nullptr);
    // Queued before the trigger, the zero-delay timer fires only once an event loop runs, here the
    // one running while the configuration dialog is open. The clicks therefore reach the shown
    // dialog, and Confirm closes it.
    QTimer::singleShot(0, config, [config] {
        config->findChild<QCheckBox*>("HideWorkJogMdi")->setChecked(false);
        config->findChild<QCheckBox*>("HideGcodeEditor")->setChecked(false);
        config->findChild<QPushButton*>("ConfirmBt")->click();
    });
    window->action("Configure")->trigger();
    // Right after the confirmed dialog returns, the pages and the editor tab are visible again
    // without a restart.
    EXPECT_TRUE(pages->isVisible());
    EXPECT_TRUE(files->isTabVisible(editorTab));
}

// The folders the open and save choosers last used are the program's until
// it closes: showing and saving the configuration between keeps them, in the
// next chooser and in the settings written at the close.
TEST_F(MainWindowTest, TheChoosersLastFoldersOutliveAConfigurationSave) {
    makeWindow();
    window->show();
    const std::filesystem::path programs = folder.path() / "programs";
    const std::filesystem::path saved = folder.path() / "saved";
    std::filesystem::create_directory(programs);
    std::filesystem::create_directory(saved);
    std::ofstream(programs / "part.nc") << "G0 X1\nM30\n";
    // Each chooser takes the next queued file name: the open chooser takes part.nc, and then Save
    // As writes copy.nc into the saved folder.
    dialogs.fileNames = {QString::fromStdString((programs / "part.nc").string())};
    window->action("OpenNC")->trigger();
    dialogs.fileNames = {QString::fromStdString((saved / "copy.nc").string())};
    window->action("SaveAs")->trigger();
    ASSERT_TRUE(std::filesystem::exists(saved / "copy.nc"));

    // The operator saves the configuration as it is.
    auto* config = window->findChild<QDialog*>("Fconfig");
    ASSERT_NE(config, nullptr);
    QTimer::singleShot(0, config,
                       [config] { config->findChild<QPushButton*>("ConfirmBt")->click(); });
    window->action("Configure")->trigger();
    ASSERT_FALSE(config->isVisible());

    // An empty name cancels the chooser, but the record of what was shown keeps the folder it
    // opened in.
    dialogs.fileNames = {QString()};
    window->action("OpenNC")->trigger();
    EXPECT_EQ(dialogs.shown.back().folder.toStdString(), programs.string());
    dialogs.fileNames = {QString()};
    window->action("SaveAs")->trigger();
    // parent_path drops the last element of the save chooser's starting path, so that path may
    // carry a file name after the saved folder and still match.
    EXPECT_EQ(std::filesystem::path(dialogs.shown.back().folder.toStdString()).parent_path(),
              saved);
    ASSERT_TRUE(window->close());
    // After the close the settings file must hold both folders, not values reset by the
    // configuration save.
    const IniFile settings((folder.path() / "Sparvel.ini").string());
    EXPECT_EQ(settings.ReadString("Settings", "OpenDialogMain", "?"), programs.string());
    EXPECT_EQ(settings.ReadString("Settings", "SaveDialogMain", "?"), saved.string());
}

// Scrolling over the configuration's pages with the wheel, the pointer
// passing over combos nobody clicked, changes none of them (the language, the
// tool change mode); a combo the operator clicked into takes the wheel.
TEST_F(MainWindowTest, TheWheelOverAComboNobodyClickedLeavesItsValue) {
    makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* config = window->findChild<ConfigWindow*>("Fconfig");
    ASSERT_NE(config, nullptr);
    // Two notches down, as the desktop delivers them to the widget under the pointer.
    const auto turnWheel = [](QWidget* over) {
        // The centre of the combo, so the wheel event lands on it and not on a neighbour.
        const QPointF at(over->width() / 2.0, over->height() / 2.0);
        for (int notch = 0; notch < 2; ++notch) {
            // An angle delta of -120 is one notch turned toward the user, that is, down.
            QWheelEvent wheel(at, over->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Marked spontaneous so the toolkit treats the event as one from the desktop,
            // including any wheel-focus handling, which it applies only to spontaneous events.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            // Delivered straight to the widget under the pointer rather than to the focus widget,
            // as the desktop would do.
            QApplication::instance()->notify(over, &wheel);
        }
    };
    // Defaults of -1, and focused set to true, make any record the queued code never fills in fail
    // its checks.
    struct Seen {
        std::string combo;
        int before = -1, afterWheel = -1, focusedAfter = -1;
        bool focused = true;
    };
    std::vector<Seen> seen;
    // Queued to run inside the configuration dialog's event loop, while the dialog is shown and
    // active.
    QTimer::singleShot(0, config, [&] {
        QApplication::setActiveWindow(config);
        const std::pair<int, const char*> combos[] = {{pgOptions, "CBLang"},
                                                      {pgToolChange, "CBToolch"}};
        // Each combo is only on screen on its own page, so that page is selected before the wheel
        // is turned over the combo.
        for (const auto& [page, name] : combos) {
            config->selectPage(page);
            auto* combo = config->findChild<QComboBox*>(name);
            Seen s{name};
            s.before = combo->currentIndex();
            turnWheel(combo);
            s.afterWheel = combo->currentIndex();
            s.focused = combo->hasFocus();
            seen.push_back(s);
        }
        // Clicked into, the tool change mode takes the wheel.
        auto* toolChange = config->findChild<QComboBox*>("CBToolch");
        // Mouse focus, as a click into the combo would give, so the wheel is then meant for it.
        toolChange->setFocus(Qt::MouseFocusReason);
        turnWheel(toolChange);
        // The last record is CBToolch's, so its focused result is stored beside its unfocused one.
        seen.back().focusedAfter = toolChange->currentIndex();
        // Cancel closes the dialog without saving, so no wheel change can reach the configuration.
        config->findChild<QPushButton*>("btCancel")->click();
    });
    window->action("Configure")->trigger();
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.afterWheel, s.before) << s.combo;
        EXPECT_FALSE(s.focused) << s.combo << " took the focus from the wheel";
    }
    // Once focused, two notches must move the tool change combo off its first index.
    EXPECT_NE(seen.back().focusedAfter, seen.back().before);
    EXPECT_EQ(window->runtime().config().snapshot()->language, 1) << "the language stays English";
}

// The CAM job folder is written the moment it is chosen or disabled, so that
// the next start finds the exchange as the operator left it.
TEST_F(MainWindowTest, TheJobFolderIsWrittenWhenChosenAndDisablePersists) {
    makeWindow();
    window->show();
    const std::filesystem::path jobs = folder.path() / "Vant3DJobs";
    std::filesystem::create_directory(jobs);
    auto* config = window->findChild<QDialog*>("Fconfig");
    ASSERT_NE(config, nullptr);
    // Clicks a button in the configuration and then cancels it, so the job folder must be written
    // by the button itself and not by a confirmed save.
    auto inConfiguration = [&](const char* button) {
        QTimer::singleShot(0, config, [config, button] {
            config->findChild<QPushButton*>(button)->click();
            config->findChild<QPushButton*>("btCancel")->click();
        });
        window->action("Configure")->trigger();
    };
    // A fresh IniFile each call reads what is on disk at that moment.
    auto savedFolder = [&] {
        return IniFile((folder.path() / "Sparvel.ini").string())
            .ReadString("Settings", "Vant3DJobFolder", "?");
    };

    // The folder chooser behind SpeedButton3 takes the queued jobs folder, and SpeedButton4 clears
    // the folder.
    dialogs.fileNames = {QString::fromStdString(jobs.string())};
    inConfiguration("SpeedButton3");
    EXPECT_EQ(state.Vant3DFileFolder.get(), jobs.string());
    EXPECT_EQ(savedFolder(), jobs.string()) << "written when chosen, before any close";

    inConfiguration("SpeedButton4");
    EXPECT_EQ(state.Vant3DFileFolder.get(), "");
    EXPECT_EQ(savedFolder(), "");
    ASSERT_TRUE(window->close());
    // The close must not write a remembered folder back after it was disabled.
    EXPECT_EQ(savedFolder(), "") << "the close keeps the exchange off";
}

// The copies the program-wide state keeps of settings come from the files at
// start; the debug button they switch on shows.
TEST_F(MainWindowTest, TheProgramWideCopiesOfSettingsComeFromTheFilesAtStart) {
    // The machine file gives the values the state must pick up at start.
    std::ofstream(folder.path() / "Machines.ini")
        << "[Default]\nHomeDelay=50\nMacroButA=111\nMacroButD=114\nMacroSel1=150\n"
           "MacroSel2=151\nCarriage=1\n";
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nRadiusTolerance=0.012\n"
               "DebugButton=1\n");
    window->show();
    EXPECT_EQ(state.HomeDelayValue, 50);
    EXPECT_EQ(state.MacroButA, 111);
    EXPECT_EQ(state.MacroButD, 114);
    EXPECT_EQ(state.MacroSel1, 150);
    EXPECT_EQ(state.MacroSel2, 151);
    EXPECT_EQ(state.Carriage, 1);
    // Exact equality holds only because the value read from the file parses to the same double as
    // the literal.
    EXPECT_EQ(state.RadiusTolerance_MM, 0.012);
    // DebugButton=1 makes the debug button visible.
    EXPECT_TRUE(window->action("ToolButton35")->isVisible());
}

// The interpreter keeps the work offsets: an origin set by a G10 with more
// decimals than the coordinate systems page shows outlives a configuration
// Save, in the interpreter and in its parameter file.
TEST_F(MainWindowTest, AConfigurationSaveKeepsEveryDigitOfAnOriginSetByG10) {
    makeWindow();
    window->show();
    InterpreterFrontEnd& interpreter = window->runtime().frontEnd();
    // The G10 sets an origin with five decimals straight through the interpreter, bypassing the
    // coordinate systems page.
    ASSERT_TRUE(interpreter.InterpretLine("G10 L2 P1 X1.23456", true));
    ConfigWindow* config = window->configWindow();
    // Drives the configuration's own show-and-save path directly: onShow fills the pages, then
    // confirmClose and onClose save, in that order.
    config->onShow();
    ASSERT_TRUE(config->confirmClose(true));
    ASSERT_TRUE(config->onClose(true));
    // Exact equality: the page shows fewer decimals, and a save that wrote back the shown value
    // would lose digits.
    EXPECT_EQ(interpreter.GetRS274Parameter(5221), 1.23456);
    const auto file = readTextFile(folder.str() + "rs274ngc.var");
    ASSERT_TRUE(file);
    // The parameter file writes each entry as number, four spaces and value on its own line.
    EXPECT_NE(file->find("\n5221    1.23456\n"), std::string::npos) << *file;
}

// A press on an override panel or its caption hands the focus to its slider,
// and only the focused slider shows its indicator.
TEST_F(MainWindowTest, AClickOnAnOverridePanelFocusesItsSliderAndLightsItsIndicator) {
    makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* feed = window->findChild<QSlider*>("TBFOV");
    auto* spindle = window->findChild<QSlider*>("TBSOV");
    auto* feedLed = window->findChild<QLabel*>("LEDFOVR");
    auto* spindleLed = window->findChild<QLabel*>("LEDSOVR");
    EXPECT_FALSE(feedLed->isVisible());
    EXPECT_FALSE(spindleLed->isVisible());

    // A press at 2,2 lands on the panel itself, not on its slider.
    QTest::mouseClick(window->findChild<QWidget*>("FOVPanel"), Qt::LeftButton, {}, QPoint(2, 2));
    // The focus may move only after queued events run, hence the waiting check.
    ASSERT_TRUE(test_support::eventuallyWithEvents([&] { return feed->hasFocus(); }));
    EXPECT_TRUE(feedLed->isVisible());
    EXPECT_FALSE(spindleLed->isVisible());

    // A click on the caption label works the same as a click on the panel, and lighting one
    // indicator turns the other off.
    QTest::mouseClick(window->findChild<QLabel*>("LSOV"), Qt::LeftButton);
    ASSERT_TRUE(test_support::eventuallyWithEvents([&] { return spindle->hasFocus(); }));
    EXPECT_FALSE(feedLed->isVisible());
    EXPECT_TRUE(spindleLed->isVisible());

    // A disabled slider (the feed override read from AD0) takes no focus.
    feed->setEnabled(false);
    // The press on the disabled feed slider's caption must leave the focus on the spindle slider.
    QTest::mouseClick(window->findChild<QLabel*>("LFeedOvr"), Qt::LeftButton);
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_TRUE(spindle->hasFocus());
}

// The read-out panel docked above the left pages again: the read-outs go back
// to their first size, the tool bar leaves the panel, and both are written.
TEST_F(MainWindowTest, DockingTheReadoutPanelOnTheLeftResetsItsSizeAndSavesIt) {
    // Starts with a 32-pixel read-out font and the tool bar on the panel.
    makeWindow("[Settings]\nLanguage=1\nCheckForUpdates=0\nDROSize=32\nToolBarOnPanel=1\n");
    window->show();
    auto* dock = window->findChild<QDockWidget*>("Panel7");
    auto* x = window->findChild<QLabel*>("drux");
    ASSERT_EQ(window->runtime().config().snapshot()->DROFontSize, 32);
    EXPECT_EQ(x->font().pixelSize(), 32) << "the saved size is used at the start";

    // Floating the panel keeps the saved size.
    dock->setFloating(true);
    EXPECT_EQ(x->font().pixelSize(), 32) << "floating keeps the size";
    // Docking again resets the font to 20 pixels and takes the tool bar off the panel. Both are
    // written to the settings file at once, with no close needed.
    dock->setFloating(false);
    const auto config = window->runtime().config().snapshot();
    EXPECT_EQ(config->DROFontSize, 20);
    EXPECT_FALSE(config->ToolBarLeftPanel);
    EXPECT_EQ(x->font().pixelSize(), 20);
    IniFile ini((folder.path() / "Sparvel.ini").string());
    EXPECT_EQ(ini.ReadInteger("Settings", "DROSize", 0), 20);
    EXPECT_FALSE(ini.ReadBool("Settings", "ToolBarOnPanel", true));
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

// Tests of single operator actions on a built window. The fixture's folder holds the pictures and
// settings files that restarts read back.
class OperatorActs : public WindowFixture {};

// Pixel 16,16 of a 32x32 pixmap lies inside the red square that redPicture draws, at columns and
// rows 8 to 23.
QColor centreOf(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().pixelColor(16, 16);
}

// A red square on white, written as a picture file: the corner's colour is
// the transparent one.
QString redPicture(const std::filesystem::path& folder) {
    // RGB32 has no alpha channel, so only a colour chosen as transparent, here the white corner,
    // can make the background clear.
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::white);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            red.setPixelColor(x, y, Qt::red);
    const QString picture = QString::fromStdString((folder / "red.bmp").string());
    // An empty string marks a failed save, and the tests assert on that before going on.
    return red.save(picture) ? picture : QString();
}

// The custom buttons window shown, and its preview button of image `index`.
QToolButton* previewButton(CustomButtonsWindow& custom, int index) {
    // onShow is called before show so the preview buttons are filled. The button is found by its
    // imageIndex property, and nullptr means no button has that index.
    custom.onShow();
    custom.show();
    for (QToolButton* b : custom.findChildren<QToolButton*>())
        if (b->property("imageIndex").toInt() == index)
            return b;
    return nullptr;
}

TEST_F(OperatorActs, ACustomPictureLandsOnItsOwnButtonAndOutlivesARestart) {
    const QString picture = redPicture(folder.path());
    ASSERT_FALSE(picture.isEmpty());
    makeWindow();
    auto* custom = window->findChild<CustomButtonsWindow*>("FCustomButton");
    ASSERT_NE(custom, nullptr);
    // The "Off" picture of the column "M8" is the flood button's.
    QToolButton* m8 = previewButton(*custom, 15);
    ASSERT_NE(m8, nullptr);
    // Both images are converted to one format, so only the pixels are compared, not how each
    // pixmap stores them.
    EXPECT_EQ(m8->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_RGBA8888),
              window->action("Flood")
                  ->icon()
                  .pixmap(QSize(32, 32))
                  .toImage()
                  .convertToFormat(QImage::Format_RGBA8888));
    // The chooser opened by the click takes the queued red picture.
    dialogs.fileNames = {picture};
    QTest::mouseClick(m8, Qt::LeftButton);
    // The flood button changes at once, before OK. MacroB stays as it was, so only the chosen
    // button took the picture.
    EXPECT_EQ(centreOf(window->action("Flood")->icon()), QColor(Qt::red));
    EXPECT_NE(centreOf(window->action("MacroB")->icon()), QColor(Qt::red));
    QTest::mouseClick(custom->findChild<QPushButton*>("Button2"), Qt::LeftButton); // OK

    // Resetting and rebuilding reads the pictures back from the folder, as a restart would.
    window.reset();
    makeWindow();
    EXPECT_EQ(centreOf(window->action("Flood")->icon()), QColor(Qt::red)) << "lost at the start";
    EXPECT_NE(centreOf(window->action("MacroB")->icon()), QColor(Qt::red));
}

TEST_F(OperatorActs, CancelAndRestoreBringBackTheBuiltInPictures) {
    const QString picture = redPicture(folder.path());
    ASSERT_FALSE(picture.isEmpty());
    makeWindow();
    auto* custom = window->findChild<CustomButtonsWindow*>("FCustomButton");
    ASSERT_NE(custom, nullptr);
    // The built-in flood picture's centre, which must not be red, so the later checks can tell the
    // two pictures apart.
    const QColor builtIn = centreOf(window->action("Flood")->icon());
    ASSERT_NE(builtIn, QColor(Qt::red));
    const auto replaceFlood = [&] {
        dialogs.fileNames = {picture};
        QTest::mouseClick(previewButton(*custom, 15), Qt::LeftButton);
        ASSERT_EQ(centreOf(window->action("Flood")->icon()), QColor(Qt::red));
    };

    // Cancel after a change, twice: the second opening starts from the tool
    // bar the first one left.
    for (int opening = 0; opening < 2; ++opening) {
        // Each pass replaces the picture and then cancels, so the second pass shows whether the
        // first Cancel restored the tool bar fully.
        replaceFlood();
        QTest::mouseClick(custom->findChild<QPushButton*>("Button3"), Qt::LeftButton); // Cancel
        EXPECT_EQ(centreOf(window->action("Flood")->icon()), builtIn) << "opening " << opening;
    }

    // Kept with OK, then "Restore": the built-in picture, and an OK after it
    // writes no red picture back.
    replaceFlood();
    QTest::mouseClick(custom->findChild<QPushButton*>("Button2"), Qt::LeftButton); // OK
    // Opens the custom buttons window again after OK closed it; the returned button is not needed.
    previewButton(*custom, 15);
    // Restore asks a question, answered Yes here.
    dialogs.answers = {QMessageBox::Yes};
    QTest::mouseClick(custom->findChild<QPushButton*>("Button1"), Qt::LeftButton); // Restore
    EXPECT_EQ(centreOf(window->action("Flood")->icon()), builtIn);
    QTest::mouseClick(custom->findChild<QPushButton*>("Button2"), Qt::LeftButton); // OK
    // After a restart the flood button must still show the built-in picture, so the OK after
    // Restore saved no red picture.
    window.reset();
    makeWindow();
    EXPECT_EQ(centreOf(window->action("Flood")->icon()), builtIn);
}

TEST_F(OperatorActs, ArrowKeysAfterAClickOnTheCoordinatesSwitchNothing) {
    makeWindow();
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* program = window->findChild<QRadioButton*>("RBProgram");
    ASSERT_NE(program, nullptr);
    // After the click the radio button may hold the focus, where arrow keys could move the check
    // to another button of its group.
    QTest::mouseClick(program, Qt::LeftButton);
    ASSERT_TRUE(program->isChecked());
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up}) {
        QWidget* focus = QApplication::focusWidget();
        // When no widget has the focus, the keys go to the window itself.
        QTest::keyClick(focus != nullptr ? focus : window.get(), key);
        EXPECT_TRUE(program->isChecked()) << key;
        // The coordinate mode must stay on program coordinates for every arrow key.
        EXPECT_FALSE(window->session().MachineCoordinates) << key;
    }
}

TEST_F(OperatorActs, TheMachineButtonShowsTheMachineWhateverTogglesIt) {
    makeWindow();
    window->show();
    auto* button = qobject_cast<QToolButton*>(
        window->toolBar("MachineToolBar")->widgetForAction(window->action("EnableMachine")));
    ASSERT_NE(button, nullptr);
    // The accessibility interface's "toggle" is the button's own toggle.
    button->toggle();
    EXPECT_FALSE(window->session().MachineEnabled);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(window->action("EnableMachine")->isChecked());
}

TEST_F(OperatorActs, TheChangelogAndTheFeedFinderOpenOverTheWindowAndOnTheScreen) {
    makeWindow();
    window->show();
    const QRect screen = window->screen()->availableGeometry();
    // Where the frame of what opens stands, the changelog being modal.
    auto opened = [&](const char* command) {
        // A 20 ms poll catches the changelog while its modal loop holds the trigger, records its
        // frame and closes it so the trigger returns.
        QRect frame;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                frame = modal->frameGeometry();
                modal->close();
            }
        });
        poll.start(20);
        window->action(command)->trigger();
        // The feed finder is not modal, so it is found after the trigger returns, measured once
        // settled, then closed.
        if (auto* feeds = window->findChild<QWidget*>("FFeedFind"); feeds && feeds->isVisible()) {
            EXPECT_TRUE(test_support::showSettled(*feeds));
            frame = feeds->frameGeometry();
            feeds->close();
        }
        return frame;
    };
    // Middle of the screen, where each opened window must be centred on the main window, and two
    // places that hang off opposite corners, where it must only stay on the screen.
    const struct {
        const char* where;
        QPoint at;
        bool centred;
    } places[] = {
        {"middle of the screen", screen.center() - QPoint(window->width(), window->height()) / 2,
         true},
        {"hanging off the lower right corner", screen.bottomRight() - QPoint(150, 100), false},
        {"hanging off the upper left corner", screen.topLeft() - QPoint(400, 300), false},
    };
    for (const auto& place : places) {
        window->move(place.at);
        // The display takes the move after a round trip.
        ASSERT_TRUE(test_support::eventuallyWithEvents(
            [&] { return window->windowHandle()->framePosition() == place.at; }, 5000));
        // Both commands are opened from each of the three places.
        for (const char* command : {"changelog", "ToolButton14"}) {
            SCOPED_TRACE(std::string(place.where) + ", " + command);
            const QRect frame = opened(command);
            ASSERT_FALSE(frame.isEmpty());
            EXPECT_TRUE(screen.contains(frame));
            if (place.centred) {
                // Four pixels of Manhattan distance allow for rounding when centring.
                EXPECT_LE((frame.center() - window->frameGeometry().center()).manhattanLength(), 4);
            }
        }
    }
}

TEST_F(OperatorActs, TheMachineButtonLooksOtherwiseInMachineMode) {
    makeWindow();
    window->show();
    auto* button = qobject_cast<QToolButton*>(
        window->toolBar("MachineToolBar")->widgetForAction(window->action("EnableMachine")));
    ASSERT_NE(button, nullptr);
    const QImage safe = button->grab().toImage();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(window->session().MachineEnabled);
    const QImage machine = button->grab().toImage();
    ASSERT_EQ(safe.size(), machine.size());
    // A shade of the button's face is not enough: the picture itself changes.
    int changed = 0;
    for (int y = 0; y < safe.height(); ++y)
        for (int x = 0; x < safe.width(); ++x) {
            const QColor a = safe.pixelColor(x, y), b = machine.pixelColor(x, y);
            if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())}) > 64)
                ++changed;
        }
    EXPECT_GT(changed, safe.width() * safe.height() / 5);
    // Both looks are saved as pictures to compare by eye.
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    safe.save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/machine_button_safe.png"));
    machine.save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/machine_button_machine.png"));
}

// A comma is the point; letters, a late sign and a second separator stay as
// typed, so that the text is refused whole when jogged by, never read as
// another distance.
TEST_F(OperatorActs, TheJogDistanceShowsWhatWasTyped) {
    makeWindow();
    window->show();
    auto* distance = window->findChild<QComboBox*>("CBJogDist");
    ASSERT_NE(distance, nullptr);
    // In the first text the comma becomes a point; the second already has two points and stays
    // exactly as typed.
    for (auto [typed, shown] : {std::pair{"1ab,5-", "1ab.5-"}, std::pair{"1ab.5.7-", "1ab.5.7-"}}) {
        // Selecting all first makes the typed text replace the previous one.
        distance->lineEdit()->selectAll();
        QTest::keyClicks(distance, typed);
        EXPECT_EQ(distance->currentText(), shown) << typed;
    }
}

} // namespace
} // namespace sparvel::test

namespace sparvel::test {
namespace {

class ItalianStart : public WindowFixture {
protected:
    // Switches back to English after the base teardown, so the next test starts from the English
    // catalogue.
    void TearDown() override {
        WindowFixture::TearDown();
        switchLanguage("en_US");
    }
};

TEST_F(ItalianStart, TheFirstTextsAndTheToolkitsOwnSpeakTheOperatorsLanguage) {
    // Language=0 makes the first window title and the first log line Italian from the start.
    makeWindow("[Settings]\nLanguage=0\nCheckForUpdates=0\n");
    EXPECT_TRUE(window->windowTitle().endsWith("Senzanome")) << window->windowTitle().toStdString();
    const auto lines = window->runtime().log().pendingLines();
    ASSERT_FALSE(lines.empty());
    // The first pending log line carries the Italian session start prefix.
    EXPECT_NE(lines.front().find("Inizio sessione: "), std::string::npos) << lines.front();
    // The message boxes' buttons and the file dialog's labels.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&Sì"));
    // The toolkit's own texts, such as the Yes button, follow each switch.
    switchLanguage("de_DE");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Ja");
    switchLanguage("en_US");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

// The window as it first opens, in Italian and in English: the editor's
// tool bar shows every command (none behind its overflow button). Each page
// of the panel is saved as a picture to look at.
TEST_F(ItalianStart, AtItsFirstSizeTheEditorShowsEveryCommandInEitherLanguage) {
    // Language index 0 is Italian and 1 is English. Each pass builds a fresh window at its first
    // size.
    for (const auto& [language, index] : {std::pair{"it", 0}, std::pair{"en", 1}}) {
        SCOPED_TRACE(language);
        makeWindow("[Settings]\nLanguage=" + std::to_string(index) + "\nCheckForUpdates=0\n");
        ASSERT_TRUE(test_support::showSettled(*window));
        QToolBar* bar = window->toolBar("EditorToolBar");
        for (QAction* a : bar->actions()) {
            // Separators and hidden actions have no button to check.
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QWidget* button = bar->widgetForAction(a);
            ASSERT_NE(button, nullptr) << a->objectName().toStdString();
            // A command pushed behind the overflow button has a hidden button, or one outside the
            // bar, and fails here.
            EXPECT_TRUE(button->isVisible() && bar->rect().contains(button->geometry()))
                << a->objectName().toStdString();
        }
        QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
        auto* pages = window->findChild<QTabWidget*>("PGControl");
        // Each page is shown and its posted events handled before the picture is taken.
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            ASSERT_TRUE(test_support::postedEventsHandled());
            window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_first_size_") +
                                language + "_page" + QString::number(page) + ".png");
        }
        // The second page of PageControl1 is saved as the picture ending in _card.
        window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        ASSERT_TRUE(test_support::postedEventsHandled());
        window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_first_size_") +
                            language + "_card.png");
        // Closing and resetting lets the next language start with a new window.
        window->close();
        window.reset();
    }
}

} // namespace
} // namespace sparvel::test
