// A window put back where the settings saved it: wholly in this screen's
// room, its frame included, even where it is placed before it has a frame.

#include "ui_base/kit/window_placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace sparvel {
namespace {

TEST(WindowPlacement, ASavedWindowPlacedBeforeItIsFramedComesBackWithItsFrameOnScreen) {
    // availableGeometry is the screen minus panels and docks; each placed frame, title bar
    // included, must lie inside it.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect saved;
    };
    // The saved rectangles lie wholly off the top left, flush with the corner where a frame could
    // push them off, hanging past the bottom right, and larger than the room both ways.
    const Case cases[] = {
        {"above and left of the screen", QRect(room.left() - 900, room.top() - 700, 400, 300)},
        {"at the screen's top left corner", QRect(room.topLeft(), QSize(400, 300))},
        {"past the bottom right corner", QRect(room.right() - 100, room.bottom() - 50, 400, 300)},
        {"bigger than the screen", QRect(room.topLeft(), room.size() + QSize(200, 100))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // With no native window yet, the frame's size is unknown when placeSavedWindow runs; that
        // is the case under test.
        ASSERT_EQ(window.windowHandle(), nullptr) << "not framed yet";
        placeSavedWindow(window, c.saved);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(room.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Only windows with at least 20 pixels to spare each way must keep their saved size; the
        // oversized case may shrink to fit.
        if (c.saved.width() < room.width() - 20 && c.saved.height() < room.height() - 20) {
            EXPECT_EQ(window.size(), c.saved.size()) << "a window that fits keeps its size";
        }
    }
}

} // namespace
} // namespace sparvel
