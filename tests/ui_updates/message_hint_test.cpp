// The message hint that brings the news of an update: placed where it is
// asked for, outlasting a tooltip's few seconds, gone at the operator's next
// click or key.

#include "ui_base/kit/message_hint.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace sparvel;

namespace {

// Time itself is what is looked at here: a tool tip leaves on a timer of the
// toolkit's, which no clock of ours drives, so the hint has to outlast one on
// the wall clock while the events come as they would.
void pumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(MessageHint, StaysWhereItIsPutUntilTheOperatorActs) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    const struct {
        const char* act;
        std::function<void()> perform;
    } acts[] = {
        {"a click", [&] { QTest::mouseClick(&window, Qt::LeftButton); }},
        {"a key", [&] { QTest::keyClick(&window, Qt::Key_A); }},
    };
    for (const auto& a : acts) {
        SCOPED_TRACE(a.act);
        QPointer<MessageHint> hint = showMessageHint(&window, QPoint(310, 150), "An update\nfor you");
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), "An update\nfor you");
        EXPECT_EQ(hint->pos(), QPoint(310, 150));
        // A second hint for the same window takes the place of the first.
        EXPECT_EQ(showMessageHint(&window, QPoint(320, 160), "Again"), hint.data());
        EXPECT_EQ(hint->pos(), QPoint(320, 160));
        pumpFor(3300);
        ASSERT_TRUE(hint) << "still there after a tooltip's time";
        EXPECT_TRUE(hint->isVisible());
        a.perform();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(hint) << "gone at the operator's act";
    }
}

} // namespace
