// The feed finder, the position dialog and the log window, offscreen.

#include "ui/dialogs/feed_finder_window.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/position_dialog.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/editor/gcode_editor.h"

#include "interpreter/canon.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"
#include "toolpath/model/preview_session.h"

#include <gtest/gtest.h>

#include <QDir>
#include "ui_base/kit/num_edit.h"
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

namespace sparvel {
namespace {

// Saves an image of the widget in the screenshot folder, creating the folder first.
void screenshot(QWidget& w, const char* name) {
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    w.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/") + QString::fromLatin1(name));
}

// The first three columns of a row: tool, line and feed, as the assertions below read them.
QStringList row(const QTreeWidgetItem* item) {
    return {item->text(0), item->text(1), item->text(2)};
}

// A graphic-mode preview session like the feed list's, and an editor holding 300 numbered G1
// lines, enough to scroll to any recorded line.
class FeedFinderTest : public ::testing::Test {
protected:
    FeedFinderTest() {
        canon.setInterpreterMode(interp::TInterpreterMode::imGraphic);
        session = std::make_unique<PreviewSession>(canon, std::make_shared<const ConfigSnapshot>());
        session->begin();
        QString program;
        for (int i = 1; i <= 300; ++i)
            program += QStringLiteral("N%1 G1 X%1\n").arg(i);
        editor.loadText(program);
        editor.resize(500, 300);
    }
    TGCodeLines& model() { return session->model(); }

    interp::Canon canon;
    std::unique_ptr<PreviewSession> session;
    GCodeEditor editor;
    bool compiled = true;
    // The window asks the callback for the model; setting compiled to false makes it answer
    // nullptr.
    FeedFinderWindow window{editor, [this] { return compiled ? &model() : nullptr; }};
};

TEST_F(FeedFinderTest, ListsTheFeedsPerToolAndScrollsTheEditorToTheChosenLine) {
    model().Selecttool(1, 2);
    model().SetFeedRate(1500, 5);
    model().SetFeedRate(600.25, 12);
    model().Selecttool(2, 40);
    model().SetFeedRate(90, 41);
    model().SetFeedRate(2000, 250);
    window.show();
    QTreeWidget& list = *window.list();
    // Four feed rates give four rows, in the order recorded, each tagged with the tool selected at
    // the time.
    ASSERT_EQ(list.topLevelItemCount(), 4);
    EXPECT_EQ(row(list.topLevelItem(0)), (QStringList{"1", "5", "1500.000"}));
    EXPECT_EQ(row(list.topLevelItem(1)), (QStringList{"1", "12", "600.250"}));
    EXPECT_EQ(row(list.topLevelItem(2)), (QStringList{"2", "41", "90.000"}));
    EXPECT_EQ(row(list.topLevelItem(3)), (QStringList{"2", "250", "2000.000"}));
    EXPECT_EQ(window.windowTitle(), "Feed finder");
    EXPECT_EQ(list.headerItem()->text(2), "Feed");

    list.setCurrentItem(list.topLevelItem(1));
    EXPECT_EQ(editor.firstVisibleLine(), 11);
    list.setCurrentItem(list.topLevelItem(2));
    EXPECT_EQ(editor.firstVisibleLine(), 40);
    // The editor is scrolled away before the click, so clicking the current row must itself scroll
    // back.
    editor.setFirstVisibleLine(150);
    const QRect rect = list.visualItemRect(list.topLevelItem(2));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(editor.firstVisibleLine(), 40) << "the chosen row again";
    screenshot(window, "feed_finder.png");

    // Rebuilt on every show: without a compiled program it is empty.
    window.hide();
    // There is no model now, so the next show lists nothing.
    compiled = false;
    window.show();
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(PositionDialogTest, FocusGoesToTheAxisAskedFor) {
    for (int axis = 0; axis < 6; ++axis) {
        // A new dialog for each axis, so the focus check starts afresh every time.
        PositionDialog dialog;
        dialog.CurrentAxis = axis;
        dialog.show();
        EXPECT_EQ(dialog.focusWidget(), dialog.field(axis)) << axis;
        // The fields' object names, spelt exactly as the dialog sets them.
        static const char* names[6] = {"EPosX", "EPosY", "EposZ", "EPosa", "EPosB", "EPosC"};
        EXPECT_EQ(dialog.field(axis)->objectName(), names[axis]);
    }
}

TEST(PositionDialogTest, EnterTakesTheTypedValueAndEscapeCancels) {
    PositionDialog dialog;
    // Values are shown with three decimals, so 3.25 reads 3.250.
    dialog.setValues({1.5, -2, 3.25, 90, 0, -45.125});
    dialog.CurrentAxis = 2;
    dialog.open();
    QApplication::setActiveWindow(&dialog);
    TPBNumEdit* z = dialog.field(2);
    EXPECT_EQ(z->text(), "3.250");
    // Selecting all makes the typed text replace the shown value instead of adding to it.
    z->selectAll();
    QTest::keyClicks(z, "-12.345");
    QTest::keyClick(z, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::array<double, 6> expected{1.5, -2, -12.345, 90, 0, -45.125};
    // Only the edited z value changes; the other five come back as they were set.
    EXPECT_EQ(dialog.values(), expected);
    EXPECT_EQ(dialog.windowTitle(), "Position");
    screenshot(dialog, "position_dialog.png");

    dialog.open();
    // Escape from any field rejects the dialog and hides it.
    QTest::keyClick(dialog.field(0), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(LogWindowTest, ShowsTheFileThenThePendingLinesScrolledToTheEnd) {
    test_support::TempFolder folder("logwindow");
    std::string content;
    // 200 lines ending in CR LF, with seconds from 0 to 59. With the two pending lines the window
    // shows 202, with no CR left.
    for (int i = 0; i < 200; ++i)
        content += "12/12/2026 10:00:" + std::to_string(i % 60) + " line " + std::to_string(i) +
                   "\r\n";
    test_support::writeFile(folder.path() / "Sparvel.log", content);
    ScriptedDialogService dialogs;
    LogWindow window(dialogs);
    window.load((folder.path() / "Sparvel.log").string(), {"10:01:00 File saved", "10:02:00 End"});
    window.show();
    const QStringList lines = window.log()->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 202);
    EXPECT_EQ(lines[0], "12/12/2026 10:00:0 line 0");
    EXPECT_EQ(lines[200], "10:01:00 File saved");
    EXPECT_EQ(lines[201], "10:02:00 End");
    EXPECT_TRUE(window.log()->isReadOnly());
    // The view is scrolled to the end, and a maximum above 0 shows the text is long enough to
    // scroll.
    EXPECT_EQ(window.log()->verticalScrollBar()->value(),
              window.log()->verticalScrollBar()->maximum());
    EXPECT_GT(window.log()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(window.windowTitle(), "Sparvel Log file");
    EXPECT_TRUE(dialogs.shown.empty());
    screenshot(window, "log_window.png");
}

TEST(LogWindowTest, AnUnreadableLogIsReportedWithItsPath) {
    test_support::TempFolder folder("logwindow");
    const auto path = folder.path() / "Sparvel.log";
    // A folder where the log file should be makes the read fail. The pending line is still shown,
    // and one message names the path.
    std::filesystem::create_directory(path);
    ScriptedDialogService dialogs;
    LogWindow window(dialogs);
    window.load(path.string(), {"pending"});
    EXPECT_EQ(window.log()->toPlainText(), "pending");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Cannot read " + QString::fromStdString(path.string())));
}

} // namespace
} // namespace sparvel
