// The message hint that brings the news of an update: placed where it is
// asked for, outlasting a tooltip's few seconds, gone at the operator's next
// click or key.

#include "ui_base/kit/message_hint.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <functional>

using namespace sparvel;

namespace {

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
        // A tool tip leaves on a timer of the toolkit's, which no clock of ours
        // drives: the hint outlasts one shown beside it, its events coming as
        // they would.
        QToolTip::showText(window.mapToGlobal(QPoint(20, 20)), "A tip", &window, {}, 3000);
        ASSERT_TRUE(QToolTip::isVisible());
        ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 15000));
        ASSERT_TRUE(hint) << "still there after a tooltip's time";
        EXPECT_TRUE(hint->isVisible());
        a.perform();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(hint) << "gone at the operator's act";
    }
}

} // namespace
