/*
 * Checks that fitTitle makes a message box and a dialog at least titleBarWidth of their long title
 * once shown, and that it never lowers a minimum width that is already larger.
 */
#include "ui_base/kit/title_width.h"
#include "tests/support/qt/wait.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace sparvel {
namespace {

// The titles cut before: a short message or window under a long title.
TEST(TitleWidth, AWindowIsWideEnoughForItsWholeTitle) {
    const QString title = QStringLiteral("Configurazione del tastierino numerico esterno");
    QMessageBox box(QMessageBox::Information, title, QStringLiteral("OK."), QMessageBox::Ok);
    fitTitle(box);
    ASSERT_TRUE(test_support::showSettled(box));
    EXPECT_GE(box.width(), titleBarWidth(title));

    QDialog window;
    window.setWindowTitle(title);
    // A minimum far wider than the title needs must pass through fitTitle unchanged; setting it
    // back to zero then lets the fitted width show.
    window.setMinimumWidth(2000);
    fitTitle(window);
    EXPECT_EQ(window.minimumWidth(), 2000) << "never narrower than it was";
    window.setMinimumWidth(0);
    fitTitle(window);
    ASSERT_TRUE(test_support::showSettled(window));
    EXPECT_GE(window.width(), titleBarWidth(title));
}

} // namespace
} // namespace sparvel
