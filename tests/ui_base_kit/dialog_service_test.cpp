// A notice is said without waiting for the operator: the window behind it
// stays usable (Stop among the rest) while the box stands.

#include "ui_base/kit/dialog_service.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(DialogService, ANoticeReturnsAtOnceAndLeavesTheWindowUsable) {
    QMainWindow window;
    window.resize(640, 400);
    window.show();
    QtDialogService dialogs(&window);
    // Returns: a box that waited for its OK would hold the test here.
    dialogs.notice(DialogService::Icon::Warning, QStringLiteral("Home"),
                   QStringLiteral("Homing stopped: the board did not answer."));
    auto* box = window.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->text(), "Homing stopped: the board did not answer.");
    box->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/notice_box.png"));
    // OK closes it and nothing of it is left.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<QMessageBox*>() == nullptr; }));
}

} // namespace
} // namespace sparvel
