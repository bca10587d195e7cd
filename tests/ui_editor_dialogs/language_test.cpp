// Every window of the editor's helpers follows a language switch, and the
// German texts, the longest, fit.

#include "ui/dialogs/feed_finder_window.h"
#include "ui/dialogs/log_window.h"
#include "ui/dialogs/position_dialog.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"

#include "platform/qt/catalogue_translator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

namespace sparvel {
namespace {

// All windows exist before the switch, so each must take the new texts itself.
TEST(EditorDialogsLanguageTest, ASwitchRetranslatesEveryWindowAndBack) {
    GCodeEditor editor;
    ScriptedDialogService dialogs;
    FindDialog find;
    ReplaceDialog replace;
    FeedFinderWindow feeds(editor, [] { return nullptr; });
    PositionDialog position;
    LogWindow log(dialogs);

    // A switch posts the change to every window: they take it now.
    ASSERT_TRUE(switchLanguage("de_DE"));
    // Delivers the posted LanguageChange events at once, without an event loop running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(find.windowTitle(), "Suchen");
    EXPECT_EQ(find.findNext()->text(), "Weitersuchen");
    EXPECT_EQ(replace.replaceAll()->text(), "Alle ersetzen");
    // The feed list's headers follow the switch, as well as titles and buttons.
    EXPECT_EQ(feeds.list()->headerItem()->text(0), "Werkzeug");
    EXPECT_EQ(log.windowTitle(), "Sparvel-Protokolldatei");
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    // Each dialog is sized to its German texts, then saved as an image named after its object name
    // with a de_ prefix.
    for (QDialog* dialog : {static_cast<QDialog*>(&find), static_cast<QDialog*>(&replace),
                            static_cast<QDialog*>(&position)}) {
        dialog->adjustSize();
        dialog->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/de_") + dialog->objectName() +
                            QStringLiteral(".png"));
    }
    // The match-case box is at least as wide as it asks to be, so its German label fits uncut.
    EXPECT_GE(find.matchCase()->width(), find.matchCase()->sizeHint().width());

    // Switching back restores the English texts in the same windows.
    ASSERT_TRUE(switchLanguage("en_US"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(find.windowTitle(), "Find");
    EXPECT_EQ(replace.replaceAll()->text(), "Replace All");
    EXPECT_EQ(feeds.list()->headerItem()->text(0), "Tool");
    EXPECT_EQ(position.windowTitle(), "Position");
}

} // namespace
} // namespace sparvel
