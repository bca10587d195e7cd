// Smaller pieces of the main window seen from the operator's side: the
// status-bar clock and its service gesture, the windows that open modally
// from the menus, the program's time and distance with their captions, the
// recent-files entries fitted to the menu, and the tube wizard that keeps its
// Italian texts in every language.

#include "window_fixture.h"

#include "platform/qt/catalogue_translator.h"
#include "tests/support/qt/wait.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <functional>

namespace sparvel::test {
namespace {

// What a modal window opened by `act` looked like; nothing when `act` opened
// none. The window is closed as soon as it has been looked at.
struct ModalSeen {
    // Name of the window that opened, compared with names such as "TFFwUpdate" to tell which
    // window a gesture or command reached.
    QString objectName;
    QString title;
    // Tab texts, in tab order, of the QTabWidget named "PageControl1" inside the modal; stays
    // empty when the modal has no such child.
    QStringList tabs;
};

// Polls every 10 ms while `act` runs. A modal window runs its own event loop, so the timer still
// fires inside it. The timer records the first modal it sees and then closes that modal so that
// `act` can return.
std::optional<ModalSeen> modalOpenedBy(const std::function<void()>& act) {
    std::optional<ModalSeen> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // Stopping first means only the first modal is recorded, even if closing it lets another
        // one appear.
        poll.stop();
        seen = ModalSeen{modal->objectName(), modal->windowTitle(), {}};
        if (auto* tabs = modal->findChild<QTabWidget*>("PageControl1"))
            for (int i = 0; i < tabs->count(); ++i)
                seen->tabs << tabs->tabText(i);
        // `reject()` ends a dialog's own event loop so the call in `act` returns. Any other modal
        // widget is simply closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    // If `act` never spins an event loop, the timer cannot fire and the result stays empty.
    act();
    // The timer is still running when no modal appeared, so it is stopped here.
    poll.stop();
    return seen;
}

class OperatorWindowTest : public WindowFixture {
protected:
    // Each test starts with the window shown and made the active window.
    void SetUp() override {
        makeWindow();
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override {
        // Tests switch language, so English is restored here because later tests compare English
        // captions.
        switchLanguage("en_US");
        WindowFixture::TearDown();
    }
    // Creates any missing parent folders, writes `text` to `path` and returns the path as a
    // string, ready for the file-dialog stub or for `openProgramFile`.
    std::string file(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(OperatorWindowTest, TheClocksRightClickWithCtrlAltShiftOpensTheFirmwareUpdate) {
    auto* clock = window->findChild<QLabel*>("dxfClock1");
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(QTime::fromString(clock->text(), "HH:mm:ss").isValid()) << clock->text().toStdString();
    const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Only a right click with exactly Ctrl, Alt and Shift held opens the firmware window. A left
    // click, a missing modifier or an extra Meta opens nothing.
    const struct {
        const char* gesture;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        bool opens;
    } cases[] = {
        {"right, Ctrl Alt Shift", Qt::RightButton, all, true},
        {"left, Ctrl Alt Shift", Qt::LeftButton, all, false},
        {"right, Ctrl Alt", Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, false},
        {"right, Ctrl Shift", Qt::RightButton, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"right, Ctrl Alt Shift Meta", Qt::RightButton, all | Qt::MetaModifier, false},
        {"right alone", Qt::RightButton, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        const auto seen =
            modalOpenedBy([&] { QTest::mouseClick(clock, c.button, c.keys, clock->rect().center()); });
        EXPECT_EQ(seen.has_value(), c.opens) << c.gesture;
        if (seen) {
            EXPECT_EQ(seen->objectName, "TFFwUpdate") << c.gesture;
        }
    }
}

TEST_F(OperatorWindowTest, ChangelogAndUserParametersOpenModally) {
    const struct {
        const char* command;
        const char* window;
        const char* title;
    } cases[] = {
        {"changelog", "FormChangeLog", "Changelog"},
        {"SetVar", "FUserVar", "User Parameters"},
    };
    for (const auto& c : cases) {
        // Each command is looked up by action name and triggered, then the modal it opened is
        // checked.
        const auto seen = modalOpenedBy([&] { window->action(c.command)->trigger(); });
        ASSERT_TRUE(seen.has_value()) << c.command << " opens its window modally";
        EXPECT_EQ(seen->objectName, c.window);
        EXPECT_EQ(seen->title, c.title);
    }
}

TEST_F(OperatorWindowTest, TheProgramsTimeAndDistanceStandAfterTheirCaptions) {
    // The cutting moves are 100 mm in X and then 50 mm in Y, which gives the expected path
    // distance of 100 + 50 = 150.0 mm.
    dialogs.fileNames = {QString::fromStdString(
        file(folder.path() / "path.nc", "G21 G90\nG0 X0 Y0\nG1 X100 F6000\nG1 Y50\nM30\n"))};
    window->action("OpenNC")->trigger();
    ASSERT_TRUE(window->session().CompiledOK);
    auto text = [&](const char* name) { return window->findChild<QLabel*>(name)->text(); };
    EXPECT_EQ(text("LEstTimeCaption"), "Estimated time:");
    EXPECT_EQ(text("LTotalLengthCaption"), "Path distance:");
    EXPECT_EQ(text("LTotalLength"), "150.0 mm");
    // Only the time's format is checked, since its value depends on how the moves are timed.
    EXPECT_TRUE(QTime::fromString(text("LEstTime"), "HH:mm:ss").isValid()) << text("LEstTime").toStdString();

    switchLanguage("it_IT");
    // The language switch is applied through posted events, so they are processed before the
    // captions are read.
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(text("LEstTimeCaption"), "Tempo stimato:");
    EXPECT_EQ(text("LTotalLengthCaption"), "Lunghezza percorso:");
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    // Saves a picture of the Italian window into the screenshot folder.
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/main_window_figures_italian.png"));
}

TEST_F(OperatorWindowTest, RecentFilesAreShortenedToTheMenusWidthAndStillOpen) {
    // A path with many folders, long enough that its menu entry must be shortened.
    const std::string deep = file(folder.path() / "customers" / "rossi and sons" / "flanges" /
                                      "2026" / "december" / "flange.nc",
                                  "G0 X1\nM30\n");
    const std::string near = file(folder.path() / "a.nc", "G0 X2\nM30\n");
    window->openProgramFile(deep);
    window->openProgramFile(near);
    QMenu* reopen = nullptr;
    for (QAction* item : window->menu("FileMenu")->actions())
        if (item->menu() != nullptr && item->text().contains("Reopen"))
            reopen = item->menu();
    ASSERT_NE(reopen, nullptr);
    const auto entries = reopen->actions();
    ASSERT_EQ(entries.size(), 2);
    const QFontMetrics metrics(reopen->font());
    // Entries are numbered "N - " with the most recently opened file first, so entry 2 is the deep
    // file and `mid(4)` removes the prefix.
    const QString shown = entries[1]->text();
    ASSERT_TRUE(shown.startsWith("2 - ")) << shown.toStdString();
    const QString name = shown.mid(4);
    EXPECT_TRUE(name.contains("...")) << name.toStdString();
    // Depending on how much of the path fits, either one folder or no folder is kept before the
    // file name.
    EXPECT_TRUE(name.endsWith("/december/flange.nc") || name.endsWith("/flange.nc")) << name.toStdString();
    // The shortened name must fit within 200 pixels in the menu's font.
    EXPECT_LE(metrics.horizontalAdvance(name), 200);
    // The short path is expected in full only when it fits, which depends on how long the
    // temporary folder's path is.
    if (metrics.horizontalAdvance(QString::fromStdString(near)) <= 200) {
        EXPECT_EQ(entries[0]->text(), "1 - " + QString::fromStdString(near));
    }

    // Triggering the shortened entry must still open the real file, and the window title shows
    // that it did.
    entries[1]->trigger();
    EXPECT_TRUE(window->windowTitle().endsWith("flange.nc")) << window->windowTitle().toStdString();
}

TEST_F(OperatorWindowTest, TheTubeWizardKeepsItsItalianTextsInEveryLanguage) {
    // The title and tab texts must stay Italian after switching to each of these languages.
    for (const char* language : {"de_DE", "en_US", "it_IT"}) {
        switchLanguage(language);
        ASSERT_TRUE(test_support::postedEventsHandled());
        const auto seen = modalOpenedBy([&] { window->action("TaglioTubi")->trigger(); });
        ASSERT_TRUE(seen.has_value()) << language;
        EXPECT_EQ(seen->title, "Taglio Tubi") << language;
        EXPECT_EQ(seen->tabs, (QStringList{"Scelta tagli", "Vista", "Impostazioni"})) << language;
    }
}

} // namespace
} // namespace sparvel::test
