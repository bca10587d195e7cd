// Find and replace on the program editor with scripted answers: continuing a
// search, the wrap-around questions both ways, text found nowhere, single
// replace and replace all with their counts, and the dialogs' buttons.

#include "ui/editor/find_replace.h"

#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/editor/find_replace_dialogs.h"
#include "ui/editor/gcode_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <utility>
#include <vector>

namespace sparvel {
namespace {

using Kind = ScriptedDialogService::Shown::Kind;
using Pos = std::pair<int, int>; // line, index of the selection's start

// These are the wrap-around questions: kEnd when a forward search runs past its last hit, kStart
// when a backward one runs past its first.
const QString kEnd = QStringLiteral("End of document reached. Continue search/replace from start?");
const QString kStart = QStringLiteral("Start of document reached. Continue search/replace from end?");

// fr is declared last, so the editor, the scripted dialogs and the parent it refers to are built
// before it and destroyed after it.
class FindReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Four lines in which the lower-case g1 and the G10 make the case and whole-word options
        // change the hits.
        editor.loadText(QStringLiteral("G0 X1\nG1 X2\ng1 X3\nG10 L2 X4\n"));
        editor.setCursorPosition(0, 0);
    }
    // Builds search arguments; the defaults are a forward search, any case, matches inside words
    // and an empty replacement.
    static SearchArgs args(const char* text, bool forward = true, bool caseSensitive = false,
                           bool wholeWords = false, const char* replacement = "") {
        SearchArgs a;
        a.SearchText = text;
        a.ReplaceText = replacement;
        a.Options.caseSensitive = caseSensitive;
        a.Options.wholeWords = wholeWords;
        a.Direction = forward ? SearchDirection::Forward : SearchDirection::Backward;
        return a;
    }
    // Gives the selection's start, or the caret when nothing is selected, so a search that finds
    // nothing can be checked as a caret that did not move.
    Pos selectionStart() {
        int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
        editor.getSelection(&l1, &i1, &l2, &i2);
        if (l1 < 0) // no selection: where the caret is
            editor.getCursorPosition(&l1, &i1);
        return {l1, i1};
    }

    QWidget parent;
    GCodeEditor editor;
    ScriptedDialogService dialogs;
    FindReplace fr{editor, dialogs, &parent};
};

TEST_F(FindReplaceTest, RepeatedSearchesWalkThroughTheHits) {
    struct Case {
        const char* what;
        SearchArgs args;
        Pos start;            // caret before the first search
        std::vector<Pos> hits; // selection after each search
    };
    const std::vector<Case> cases = {
        {"any case, inside words", args("G1"), {0, 0}, {{1, 0}, {2, 0}, {3, 0}}},
        {"case sensitive", args("G1", true, true), {0, 0}, {{1, 0}, {3, 0}}},
        {"whole words", args("G1", true, false, true), {0, 0}, {{1, 0}, {2, 0}}},
        {"backward from the end", args("X", false), {4, 0}, {{3, 7}, {2, 3}, {1, 3}, {0, 3}}},
        {"from the caret", args("X"), {2, 1}, {{2, 3}, {3, 7}}},
    };
    for (const Case& c : cases) {
        editor.setCursorPosition(c.start.first, c.start.second);
        // Each case opens the find dialog and hides it at the end, so the next case opens it
        // again.
        fr.MyFindExecute();
        for (const Pos& hit : c.hits) {
            EXPECT_TRUE(fr.find(c.args)) << c.what;
            EXPECT_EQ(selectionStart(), hit) << c.what;
        }
        // No hit list goes past the last hit in its direction, so no wrap-around question is
        // asked.
        EXPECT_TRUE(dialogs.shown.empty()) << c.what;
        fr.findDialog()->hide();
    }
}

TEST_F(FindReplaceTest, TheEndOfTheDocumentAsksWhetherToGoOnFromTheOtherEnd) {
    struct Case {
        const char* what;
        SearchArgs args;
        Pos start;
        QMessageBox::StandardButton answer;
        QString question;
        bool found;
        Pos selection; // after the answer
    };
    const std::vector<Case> cases = {
        {"forward, yes", args("G0"), {0, 1}, QMessageBox::Yes, kEnd, true, {0, 0}},
        {"forward, no", args("G0"), {0, 1}, QMessageBox::No, kEnd, false, {0, 1}},
        {"backward, yes", args("L2", false), {1, 0}, QMessageBox::Yes, kStart, true, {3, 4}},
        {"backward, no", args("L2", false), {1, 0}, QMessageBox::No, kStart, false, {1, 0}},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        editor.setCursorPosition(c.start.first, c.start.second);
        // One scripted answer for the one question each case asks.
        dialogs.answers = {c.answer};
        EXPECT_EQ(fr.find(c.args), c.found) << c.what;
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.shown[0].kind, Kind::Question) << c.what;
        EXPECT_EQ(dialogs.shown[0].caption, "Sparvel") << c.what;
        EXPECT_EQ(dialogs.shown[0].text, c.question) << c.what;
        EXPECT_EQ(selectionStart(), c.selection) << c.what;
    }
}

TEST_F(FindReplaceTest, TextFoundNowhereIsReportedWithoutAskingAndNothingMoves) {
    editor.setCursorPosition(1, 2);
    // M30 is nowhere, g10 matched by case misses G10, and G never stands as a whole word; each
    // call shows a message, not a question.
    EXPECT_FALSE(fr.find(args("M30")));
    EXPECT_FALSE(fr.find(args("g10", true, true)));
    EXPECT_FALSE(fr.find(args("G", true, false, true)));
    EXPECT_EQ(dialogs.texts(), (QStringList{"Can't find \"M30\"", "Can't find \"g10\"",
                                            "Can't find \"G\""}));
    EXPECT_EQ(dialogs.shown[0].kind, Kind::Message);
    EXPECT_EQ(selectionStart(), Pos(1, 2));
    EXPECT_FALSE(editor.isModified());
}

TEST_F(FindReplaceTest, SingleReplaceFirstFindsThenReplacesTheSelectedHit) {
    const SearchArgs a = args("X", true, false, false, "Y");
    fr.MyReplaceExecute();
    EXPECT_TRUE(fr.replace(a)); // selects the first X, changes nothing
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(selectionStart(), Pos(0, 3));
    EXPECT_TRUE(fr.replace(a)); // replaces it and selects the next one
    EXPECT_EQ(editor.text(0), "G0 Y1\n");
    EXPECT_EQ(selectionStart(), Pos(1, 3));
    EXPECT_TRUE(editor.isModified());

    // A selection of the same length that is not a hit is never overwritten.
    editor.setSelection(1, 0, 1, 1);
    EXPECT_TRUE(fr.replace(a));
    EXPECT_EQ(editor.text(1), "G1 X2\n");
    EXPECT_EQ(selectionStart(), Pos(1, 3));

    // After the last hit the search goes round, as a find does.
    editor.setSelection(3, 7, 3, 8);
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_TRUE(fr.replace(a));
    EXPECT_EQ(editor.text(3), "G10 L2 Y4\n");
    EXPECT_EQ(dialogs.texts(), QStringList{kEnd});
    EXPECT_EQ(selectionStart(), Pos(1, 3));
}

TEST_F(FindReplaceTest, ReplaceAllCountsItsReplacementsAsOneUndoStep) {
    struct Case {
        SearchArgs args;
        QString text;    // the document afterwards
        QString message; // what the operator is told
    };
    const std::vector<Case> cases = {
        {args("g1", true, false, true, "G01"), "G0 X1\nG01 X2\nG01 X3\nG10 L2 X4\n",
         "2 replacements made."},
        // A replacement that holds the search text is not searched again.
        {args("X", true, false, false, "XX"), "G0 XX1\nG1 XX2\ng1 XX3\nG10 L2 XX4\n",
         "4 replacements made."},
        {args(" X", true, false, false, "XX"), "G0XX1\nG1XX2\ng1XX3\nG10 L2XX4\n",
         "4 replacements made."},
        {args("M30", true, false, false, "M2"), "G0 X1\nG1 X2\ng1 X3\nG10 L2 X4\n",
         "Can't find \"M30\""},
    };
    for (const Case& c : cases) {
        // Reloads the text and resets the caret before each case.
        SetUp();
        dialogs.shown.clear();
        editor.setCursorPosition(2, 0); // the whole document counts, not only after the caret
        fr.replaceAll(c.args);
        EXPECT_EQ(editor.text(), c.text);
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.shown[0].caption, "Sparvel");
        // A single undo brings back the whole original text, so all the replacements of one call
        // must form one undo step.
        editor.undo();
        EXPECT_EQ(editor.text(), "G0 X1\nG1 X2\ng1 X3\nG10 L2 X4\n") << "one undo restores all";
    }
}

TEST_F(FindReplaceTest, AnEmptyReplacementDeletesOnlyWhenTheOperatorSaysSo) {
    const QString question = QStringLiteral("The replace text is empty. Delete the text found?");
    const QString untouched = editor.text();
    // Declined: nothing is deleted and no count is reported.
    EXPECT_EQ(fr.replaceAll(args(" X")), 0);
    editor.setSelection(0, 2, 0, 4);
    EXPECT_FALSE(fr.replace(args(" X")));
    EXPECT_EQ(editor.text(), untouched);
    EXPECT_EQ(dialogs.texts(), (QStringList{question, question}));

    dialogs.shown.clear();
    dialogs.answers = {QMessageBox::Yes};
    EXPECT_EQ(fr.replaceAll(args(" X")), 4);
    // Each " X" is removed with nothing put back, so "G0 X1" becomes "G01", and likewise on all
    // four lines.
    EXPECT_EQ(editor.text(), "G01\nG12\ng13\nG10 L24\n");
    EXPECT_EQ(dialogs.texts(), (QStringList{question, "4 replacements made."}));
}

TEST_F(FindReplaceTest, NoReplaceWhileEditsAreRefused) {
    bool simulating = true;
    // editAllowed is asked before any edit; while it returns false, both calls refuse with a
    // message and change nothing.
    fr.editAllowed = [&] { return !simulating; };
    editor.setSelection(0, 3, 0, 4);
    EXPECT_FALSE(fr.replace(args("X", true, false, false, "Y")));
    EXPECT_EQ(fr.replaceAll(args("X", true, false, false, "Y")), 0);
    EXPECT_EQ(editor.text(0), "G0 X1\n");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{"Stop Simulation to edit.", "Stop Simulation to edit."}));
    simulating = false;
    // Once edits are allowed, the same call replaces all four X.
    EXPECT_EQ(fr.replaceAll(args("X", true, false, false, "Y")), 4);
}

TEST_F(FindReplaceTest, TheDialogsButtonsSearchAndReplace) {
    fr.MyFindExecute();
    FindDialog& find = *fr.findDialog();
    EXPECT_TRUE(find.isVisible());
    // Find Next stays disabled while the find text is empty.
    EXPECT_FALSE(find.findNext()->isEnabled()) << "nothing to find yet";
    find.findText()->setText(QStringLiteral("x"));
    find.up()->setChecked(true);
    editor.setCursorPosition(2, 0);
    QTest::mouseClick(find.findNext(), Qt::LeftButton);
    EXPECT_EQ(selectionStart(), Pos(1, 3));
    find.matchCase()->setChecked(true); // other options: a new search, which finds nothing
    QTest::mouseClick(find.findNext(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{"Can't find \"x\""});
    // lastSearch keeps the options of the search just made, even one that found nothing.
    ASSERT_TRUE(fr.lastSearch().has_value());
    EXPECT_TRUE(fr.lastSearch()->Options.caseSensitive);

    fr.MyReplaceExecute();
    EXPECT_FALSE(fr.lastSearch().has_value()) << "a new dialog forgets the last search";
    EXPECT_FALSE(find.isVisible());
    ReplaceDialog& replace = *fr.replaceDialog();
    replace.findText()->setText(QStringLiteral("G10"));
    replace.replaceText()->setText(QStringLiteral("G92"));
    QTest::mouseClick(replace.replaceAll(), Qt::LeftButton);
    EXPECT_EQ(editor.text(3), "G92 L2 X4\n");
    EXPECT_EQ(dialogs.texts().last(), "1 replacements made.");

    // mkpath creates the screenshot folder, if needed, before the images are saved.
    QDir().mkpath(QStringLiteral(SPARVEL_SCREENSHOT_DIR));
    replace.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/replace_dialog.png"));
    fr.MyFindExecute();
    find.grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/find_dialog.png"));
}

TEST_F(FindReplaceTest, TheDialogsAskTheirQuestionsThemselvesAndKeepTheKeyboard) {
    // The wrap-around question comes from the find dialog, which is active
    // again afterwards: the next Enter searches, it never types into the editor.
    fr.MyFindExecute();
    FindDialog& find = *fr.findDialog();
    // Made active so the key events go through the find dialog as they would for the operator.
    QApplication::setActiveWindow(&find);
    find.findText()->setText(QStringLiteral("G0"));
    editor.setCursorPosition(3, 0);
    dialogs.answers = {QMessageBox::Yes};
    QTest::keyClick(find.findText(), Qt::Key_Return);
    ASSERT_EQ(dialogs.texts(), QStringList{kEnd});
    EXPECT_EQ(dialogs.shown.back().owner, &find);
    EXPECT_TRUE(find.isActiveWindow());
    EXPECT_EQ(selectionStart(), Pos(0, 0));

    // Replace: Tab goes from the find text to the replace text, and an empty
    // replace text deletes nothing unless confirmed, asked from the dialog.
    fr.MyReplaceExecute();
    ReplaceDialog& replace = *fr.replaceDialog();
    QApplication::setActiveWindow(&replace);
    replace.findText()->setFocus();
    QTest::keyClick(replace.findText(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), replace.replaceText());
    replace.findText()->setText(QStringLiteral("X"));
    dialogs.shown.clear();
    QTest::mouseClick(replace.replaceAll(), Qt::LeftButton);
    EXPECT_EQ(editor.text(0), "G0 X1\n");
    ASSERT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The replace text is empty. Delete the text found?")});
    EXPECT_EQ(dialogs.shown.back().owner, &replace);
}

} // namespace
} // namespace sparvel
