// A program too large to keep a style byte for each character: the editor
// holds it in a document without styles and colours the lines in view only,
// as they come into view, while the compile still reads the editor's bytes.

#include "ui/editor/gcode_editor.h"
#include "ui/editor/gcode_lexer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <string>

namespace sparvel {
namespace {

constexpr char kLine[] = "G1 X1.5 Y2 (pass)\n";
constexpr long kLineBytes = sizeof(kLine) - 1;
// Just over the size above which no styles are kept.
constexpr long kLines = (64L << 20) / kLineBytes + 1000;

long colourAt(GCodeEditor& editor, GCodeLexer::Style style, long position) {
    return editor.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT,
                                static_cast<unsigned long>(static_cast<int>(QsciScintillaBase::INDIC_CONTAINER) +
                                                           static_cast<int>(style)),
                                position);
}

long lineStart(long line) {
    return line * kLineBytes;
}

// The word and the comment of line `line` are coloured; the number between
// them is plain.
void expectColoured(GCodeEditor& editor, long line, bool coloured) {
    const long at = lineStart(line);
    EXPECT_EQ(colourAt(editor, GCodeLexer::GWord, at), coloured ? 1 : 0) << "line " << line;
    EXPECT_EQ(colourAt(editor, GCodeLexer::Comment, at + 12), coloured ? 1 : 0) << "line " << line;
    EXPECT_EQ(colourAt(editor, GCodeLexer::Number, at + 3), 0) << "line " << line;
}

std::string largeProgram() {
    std::string text;
    text.reserve(static_cast<size_t>(kLines * kLineBytes));
    for (long i = 0; i < kLines; ++i)
        text += kLine;
    return text;
}

TEST(LargeProgramColours, OnlyTheLinesInViewAreColouredAndFollowTheView) {
    const std::string text = largeProgram();
    GCodeEditor editor;
    editor.resize(600, 400);
    ASSERT_TRUE(editor.loadUtf8(text));
    EXPECT_FALSE(editor.keepsStyles());
    {
        // The compile still reads the editor's own bytes.
        const GCodeEditor::TextHold hold = editor.holdText();
        EXPECT_TRUE(hold.text() == text);
    }
    const long far = kLines - 100;
    editor.grab();
    expectColoured(editor, 0, true);
    expectColoured(editor, far, false);

    editor.setFirstVisibleLine(static_cast<int>(far));
    editor.grab();
    expectColoured(editor, far, true);
    expectColoured(editor, 0, false);

    // The lines above a start block in view turn silver.
    editor.setStartBlock(static_cast<int>(far) + 6);
    editor.grab();
    EXPECT_EQ(colourAt(editor, GCodeLexer::Skipped, lineStart(far + 2) + 7), 1);
    EXPECT_EQ(colourAt(editor, GCodeLexer::GWord, lineStart(far + 2)), 0);
    expectColoured(editor, far + 5, true);
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    editor.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/editor_large_program.png"));

    // An edited line in view is coloured anew.
    editor.setCursorPosition(static_cast<int>(far + 8), 0);
    editor.insert(QStringLiteral("M3 "));
    editor.grab();
    const long edited = lineStart(far + 8);
    EXPECT_EQ(colourAt(editor, GCodeLexer::MWord, edited), 1);
    EXPECT_EQ(colourAt(editor, GCodeLexer::GWord, edited + 3), 1);
    EXPECT_EQ(colourAt(editor, GCodeLexer::MWord, edited + 3), 0);
}

// Put in a piece at a time, the window serving its events between the
// pieces: the same text, the document changed once and not modified.
TEST(LargeProgramColours, ALargeProgramGoesInAPieceAtATime) {
    const std::string text = largeProgram() + "(\u00e8 ultima riga)\n";
    GCodeEditor editor;
    QSignalSpy changed(&editor, &GCodeEditor::textChanged);
    int pieces = 1;
    ASSERT_TRUE(editor.loadUtf8(text, [&] {
        ++pieces;
        EXPECT_EQ(changed.count(), 0) << "a change noticed before the whole program is in";
    }));
    EXPECT_GT(pieces, 10);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(editor.lineCount(), kLines + 2);
    const GCodeEditor::TextHold hold = editor.holdText();
    EXPECT_TRUE(hold.text() == text);
}

TEST(LargeProgramColours, ASmallProgramAfterALargeOneKeepsItsStylesAgain) {
    GCodeEditor editor;
    editor.resize(600, 400);
    ASSERT_TRUE(editor.loadUtf8(largeProgram()));
    EXPECT_FALSE(editor.keepsStyles());
    ASSERT_TRUE(editor.loadText(QStringLiteral("G0 X1 (a)\nM30\n")));
    EXPECT_TRUE(editor.keepsStyles());
    editor.grab();
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 0UL), GCodeLexer::GWord);
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 6UL), GCodeLexer::Comment);
    EXPECT_EQ(colourAt(editor, GCodeLexer::GWord, 0), 0);
    // The document's own settings came with the new document.
    EXPECT_TRUE(editor.isUtf8());
    EXPECT_EQ(editor.eolMode(), QsciScintilla::EolUnix);
    EXPECT_FALSE(editor.isModified());
}

} // namespace
} // namespace sparvel
