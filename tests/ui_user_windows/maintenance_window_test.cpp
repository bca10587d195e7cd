// The maintenance window: what it shows of the counters, a reset with its
// comment, the limit edit and the history list with its delete and clear.

#include "ui/dialogs/maintenance_window.h"
#include "ui_base/kit/num_edit.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include "tests/support/file_text.h"
#include "tests/support/qt/typed_refusal.h"
#include "tests/support/qt/wait.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace sparvel {
namespace {

using test_support::showSettled;
using test_support::TempFolder;

// Before each test the counters read their file and history from an empty temporary folder, which
// is how a first start looks.
class MaintenanceWindowTest : public ::testing::Test {
protected:
    MaintenanceWindowTest() {
        counters_.readFile();
        counters_.ReadHistory();
    }
    std::string file() const { return folder_.str() + kMaintenanceFileName; }
    // The window answers the comment question with `comment`, or cancels.
    void answerComment(MaintenanceWindow& w, std::optional<QString> comment) {
        // The reset button asks through askResetComment; nullopt stands for a cancelled question.
        w.askResetComment = [comment] { return comment; };
    }
    void saveScreenshot(QWidget& w, const char* name) {
        const QString dir = QStringLiteral(SPARVEL_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
    }

    // Members initialise in declaration order: folder_ and now_ come before counters_, whose file
    // path and clock use them.
    TempFolder folder_{"maintenance-window"};
    // A fixed moment, moved only by the test, so dated output does not depend on the real clock.
    double now_ = dayCountOf(2026, 3, 2, 8, 0, 0);
    // The second argument supplies axis values; here every one reads 400.
    TMaintenanceCounters counters_{file(), [] { return AxisValues{400, 400, 400, 400, 400, 400}; },
                                   [this] { return now_; }};
    ScriptedDialogService dialogs_;
};

TEST_F(MaintenanceWindowTest, AFirstStartShowsZeroCountersDefaultLimitsAndNoDates) {
    MaintenanceWindow w(counters_, dialogs_);
    for (int i = 0; i < kMaintenanceCounterCount; ++i) {
        SCOPED_TRACE(i);
        // Hours show two decimals, works a whole number and the others one decimal; the limits
        // follow the same formats, 1000 for hours and works and a million elsewhere.
        const char* zero = i == kCounterHours ? "0.00" : i == kCounterWorks ? "0" : "0.0";
        const char* limit = i == kCounterHours   ? "1000.00"
                            : i == kCounterWorks ? "1000"
                                                 : "1000000.0";
        EXPECT_EQ(w.partialText(i)->text(), zero);
        EXPECT_EQ(w.totalText(i)->text(), zero);
        EXPECT_EQ(w.limitText(i)->text(), limit);
        EXPECT_EQ(w.lastText(i)->text(), "-- -- --");
        // Green marks a partial that is within its limit.
        EXPECT_TRUE(w.partialText(i)->styleSheet().contains("#00FF00"));
    }
    EXPECT_FALSE(w.OutOfLimit());
}

TEST_F(MaintenanceWindowTest, TheHoursShowTwoDecimalsBelowAHundredThenOne) {
    MaintenanceWindow w(counters_, dialogs_);
    // NewMaintenanceValues adds increments indexed by counter, the first being hours: 99.99 then
    // 0.01 makes 100.00, shown as 100.0, while the limit keeps its two decimals.
    counters_.NewMaintenanceValues({99.99});
    w.UpdateMaintenance();
    EXPECT_EQ(w.partialText(kCounterHours)->text(), "99.99");
    EXPECT_EQ(w.limitText(kCounterHours)->text(), "1000.00");
    counters_.NewMaintenanceValues({0.01});
    w.UpdateMaintenance();
    EXPECT_EQ(w.partialText(kCounterHours)->text(), "100.0");
    EXPECT_EQ(w.totalText(kCounterHours)->text(), "100.0");
}

TEST_F(MaintenanceWindowTest, AResetAsksTheCommentKeepsTheTotalAndListsIt) {
    // Hours get 12.5 and works 3, the first two entries.
    counters_.NewMaintenanceValues({12.5, 3});
    MaintenanceWindow w(counters_, dialogs_);
    answerComment(w, std::nullopt);
    w.resetButton(kCounterHours)->click();
    EXPECT_EQ(counters_.record(kCounterHours).Partial, 12.5) << "a cancelled reset changes nothing";
    EXPECT_EQ(w.historyList()->topLevelItemCount(), 0);

    answerComment(w, QStringLiteral("new spindle bearings"));
    w.resetButton(kCounterHours)->click();
    EXPECT_EQ(w.partialText(kCounterHours)->text(), "0.00");
    EXPECT_EQ(w.totalText(kCounterHours)->text(), "12.50");
    EXPECT_NE(w.lastText(kCounterHours)->text(), "-- -- --");
    ASSERT_EQ(w.historyList()->topLevelItemCount(), 1);
    // A history row holds the counter's name in column 1, the partial at the reset in column 2 and
    // the comment in column 3; the total keeps the 12.5.
    const QTreeWidgetItem* row = w.historyList()->topLevelItem(0);
    EXPECT_EQ(row->text(1), "Time");
    EXPECT_EQ(row->text(2), "12.5");
    EXPECT_EQ(row->text(3), "new spindle bearings");
    EXPECT_EQ(counters_.record(kCounterWorks).Partial, 3) << "only the counter reset";
    // The reset is in the file at once.
    TMaintenanceCounters again(file(), [] { return AxisValues{}; });
    again.readFile();
    again.ReadHistory();
    EXPECT_EQ(again.record(kCounterHours).Partial, 0);
    EXPECT_EQ(again.HistoryData().size(), 1u);
}

TEST_F(MaintenanceWindowTest, ALimitIsEditedInPlaceEnterKeepsItEscapeDropsIt) {
    counters_.NewMaintenanceValues({0, 7});
    MaintenanceWindow w(counters_, dialogs_);
    // The window must be shown and settled for the clicks to reach the limit label and make the
    // edit visible.
    ASSERT_TRUE(showSettled(w));
    QTest::mouseClick(w.limitText(kCounterWorks), Qt::LeftButton);
    ASSERT_TRUE(w.limitEdit()->isVisible());
    EXPECT_EQ(w.limitEdit()->text(), "1000");
    saveScreenshot(w, "maintenance_limit_edit");
    w.limitEdit()->setText("2");
    // Escape closes the edit and keeps the old limit of 1000 despite the typed 2.
    QTest::keyClick(w.limitEdit(), Qt::Key_Escape);
    EXPECT_FALSE(w.limitEdit()->isVisible());
    EXPECT_EQ(counters_.record(kCounterWorks).Limit, 1000);

    // A limit lies above zero and counts works whole: refused, the edit stays.
    QTest::mouseClick(w.limitText(kCounterWorks), Qt::LeftButton);
    // Every try goes to the same open edit, and the refusal message starts with the limit's name.
    for (const char* refused : {"-5", "0", "2,5"}) {
        w.limitEdit()->setText(refused);
        QTest::keyClick(w.limitEdit(), Qt::Key_Return);
        EXPECT_TRUE(w.limitEdit()->isVisible()) << refused;
        EXPECT_EQ(counters_.record(kCounterWorks).Limit, 1000) << refused;
        EXPECT_TRUE(test_support::refusalShown(w).startsWith("Works Limit: ")) << refused;
    }
    w.limitEdit()->setText("5");
    QTest::keyClick(w.limitEdit(), Qt::Key_Return);
    EXPECT_FALSE(w.limitEdit()->isVisible());
    // Partial 7 against limit 5 turns the text red and puts the window out of limit; the file
    // stores it under Limit1, the works counter's index.
    EXPECT_EQ(counters_.record(kCounterWorks).Limit, 5);
    EXPECT_TRUE(w.partialText(kCounterWorks)->styleSheet().contains("#FF0000"));
    EXPECT_TRUE(w.OutOfLimit());
    EXPECT_NE(test_support::readFile(file()).find("Limit1=5"), std::string::npos);
}

TEST_F(MaintenanceWindowTest, HistoryDeleteNeedsASelectedRowAndAYes) {
    counters_.NewMaintenanceValues({1, 1, 10});
    // Three works resets give three history rows in order: first, second, third.
    for (const char* comment : {"first", "second", "third"})
        counters_.resetPartial(kCounterWorks, comment);
    MaintenanceWindow w(counters_, dialogs_);
    w.show();
    // The history actions depend on the page: enabled only once page 1, History, is current.
    EXPECT_FALSE(w.deleteHistoryAction()->isEnabled()) << "only on the History page";
    w.pages()->setCurrentIndex(1);
    EXPECT_TRUE(w.deleteHistoryAction()->isEnabled());
    EXPECT_TRUE(w.clearHistoryAction()->isEnabled());
    ASSERT_EQ(w.historyList()->topLevelItemCount(), 3);

    // No row selected: nothing asked, nothing deleted.
    w.historyList()->clearSelection();
    // Both the selection and the current item are cleared, so the action has no row to act on and
    // asks nothing.
    w.historyList()->setCurrentItem(nullptr);
    w.deleteHistoryAction()->trigger();
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_EQ(w.historyList()->topLevelItemCount(), 3);

    w.historyList()->setCurrentItem(w.historyList()->topLevelItem(1));
    // Each trigger takes one scripted answer: No keeps all three rows, Yes removes the selected
    // middle row.
    dialogs_.answers = {QMessageBox::No};
    w.deleteHistoryAction()->trigger();
    EXPECT_EQ(w.historyList()->topLevelItemCount(), 3);
    dialogs_.answers = {QMessageBox::Yes};
    w.deleteHistoryAction()->trigger();
    ASSERT_EQ(w.historyList()->topLevelItemCount(), 2);
    EXPECT_EQ(w.historyList()->topLevelItem(0)->text(3), "first");
    EXPECT_EQ(w.historyList()->topLevelItem(1)->text(3), "third");
    // Only two questions were asked, for the No and the Yes, none for the earlier attempt without
    // a row.
    EXPECT_EQ(dialogs_.texts(), (QStringList{"Do you want to delete this item?",
                                             "Do you want to delete this item?"}));
    saveScreenshot(w, "maintenance_history");

    dialogs_.answers = {QMessageBox::Yes};
    // Clearing asks with a warning icon, empties both the list and the counters' own history, and
    // disables the clear action once nothing is left.
    w.clearHistoryAction()->trigger();
    EXPECT_EQ(w.historyList()->topLevelItemCount(), 0);
    EXPECT_FALSE(w.clearHistoryAction()->isEnabled());
    EXPECT_EQ(dialogs_.shown.back().text, "Do you want to clear all history items?");
    EXPECT_EQ(dialogs_.shown.back().icon, DialogService::Icon::Warning);
    EXPECT_TRUE(counters_.HistoryData().empty());
}

TEST_F(MaintenanceWindowTest, TheCountersPage) {
    // Entries go by counter index, so 1500.5 lands on kCounterAxisX at index 2 and 3 on index 7,
    // kCounterAxisX + 5, shown with one decimal as 3.0.
    counters_.NewMaintenanceValues({120.25, 42, 1500.5, 80, 12.25, 0, 0, 3});
    MaintenanceWindow w(counters_, dialogs_);
    ASSERT_TRUE(showSettled(w));
    saveScreenshot(w, "maintenance_counters");
    EXPECT_EQ(w.partialText(kCounterAxisX)->text(), "1500.5");
    EXPECT_EQ(w.partialText(kCounterAxisX + 5)->text(), "3.0");
}

} // namespace
} // namespace sparvel
