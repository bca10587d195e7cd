// The editor's text handed out where it lies: a hold keeps the whole document
// unchangeable, whatever tries to change it, and the change count tells
// whether bytes taken earlier are still the document's.

#include "ui/editor/gcode_editor.h"

#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <utility>

namespace sparvel {
namespace {

TEST(TextHold, KeepsTheDocumentAsItWasUntilTheLastHoldGoes) {
    GCodeEditor editor;
    ASSERT_TRUE(editor.loadText(QStringLiteral("G0 X1\nM30")));
    editor.setCursorPosition(0, 0);
    editor.insert(QStringLiteral("(a)\n")); // something to undo
    const QString text = editor.text();
    const uint64_t version = editor.textVersion();

    GCodeEditor::TextHold hold = editor.holdText();
    EXPECT_EQ(hold.text(), text.toStdString());
    EXPECT_EQ(hold.version(), version);
    GCodeEditor::TextHold second = editor.holdText();
    EXPECT_EQ(second.text().data(), hold.text().data()) << "the same bytes, not a copy";
    const char* bytes = hold.text().data();
    // Every way in is refused: typing, pasting, appending, undo, a load.
    QTest::keyClicks(&editor, QStringLiteral("G1"));
    editor.append(QStringLiteral("G0 Z3\n"));
    editor.undo();
    editor.selectAll(true);
    editor.removeSelectedText();
    EXPECT_FALSE(editor.loadText(QStringLiteral("M2\n")));
    EXPECT_FALSE(editor.clearDocument());
    editor.setReadOnly(false); // asked in vain
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_EQ(editor.text(), text);
    EXPECT_EQ(editor.textVersion(), version);
    EXPECT_EQ(std::string(bytes, text.size()), text.toStdString());

    GCodeEditor::TextHold moved = std::move(hold);
    second.release();
    EXPECT_TRUE(editor.isReadOnly()) << "one hold is left";
    moved.release();
    EXPECT_FALSE(editor.isReadOnly()) << "the append's own lifting of read-only left nothing behind";
    editor.append(QStringLiteral("\nM2"));
    EXPECT_EQ(editor.text(), text + QStringLiteral("\nM2"));
    EXPECT_NE(editor.textVersion(), version);
}

TEST(TextHold, AReadOnlyAskedForStaysAfterTheHoldAndEveryChangeIsCounted) {
    GCodeEditor editor;
    editor.setReadOnly(true); // as the simulation does
    {
        const GCodeEditor::TextHold hold = editor.holdText();
        EXPECT_TRUE(hold.text().empty());
        editor.append(QStringLiteral("M30"));
    }
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_TRUE(editor.text().isEmpty());
    editor.setReadOnly(false);

    uint64_t version = editor.textVersion();
    const auto changed = [&] {
        const bool moved = editor.textVersion() != version;
        version = editor.textVersion();
        return moved;
    };
    ASSERT_TRUE(editor.loadText(QStringLiteral("G0 X1\n")));
    EXPECT_TRUE(changed()) << "a load";
    editor.append(QStringLiteral("M30"));
    EXPECT_TRUE(changed()) << "an append";
    editor.setModified(false);
    editor.setSelection(0, 3, 0, 5);
    editor.replaceSelectedText(QStringLiteral("X2")); // same length, same place
    EXPECT_TRUE(changed()) << "a replacement of the same size";
    EXPECT_FALSE(changed()) << "nothing since";
}

} // namespace
} // namespace sparvel
