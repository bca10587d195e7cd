// The user-variable windows driven through their grids as the operator does:
// typing into cells, Enter, Tab and the space bar, Ok, Save and closing.

#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/dialogs/user_variable_models.h"
#include "ui/dialogs/user_variable_windows.h"
#include "ui/dialogs/variable_grid.h"

#include "tests/support/file_text.h"
#include "tests/support/qt/typed_refusal.h"
#include "tests/support/qt/wait.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace sparvel {
namespace {

using test_support::postedEventsHandled;
using test_support::showSettled;
using test_support::TempFolder;

// Counts each call of the two host hooks, so a test can tell how often the window used each.
class CountingHost final : public UserVariablesHost {
public:
    int reinits = 0;
    int compiles = 0;
    void rs274InitInterpreter() override { ++reinits; }
    void compileIfEnabled() override { ++compiles; }
};

// Makes the screenshot folder when it is missing and writes the widget's rendering there as
// name.png; a failed save is a non-fatal expectation, so the test goes on.
void saveScreenshot(QWidget& w, const char* name) {
    const QString dir = QStringLiteral(SPARVEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
}

class UserVariableWindows : public ::testing::Test {
protected:
    // Fields run name, decimals, maximum, minimum, default, permanent flag and current value: the
    // saving test edits Len's maximum to 3 and default to 2.5 and finds its line ending
    // 3.00000,0.00000,2.50000,1,2.50000.
    UserVariableWindows() {
        // Line 1 is an undefined variable between two defined ones.
        std::ofstream(file()) << "Len,2,10.00000,0.00000,4.00000,1,7.50000\r\n"
                                 ",0,0.00000,0.00000,0.00000,0,0.00000\r\n"
                                 "Speed,1,0.00000,0.00000,100.00000,0,33.00000\r\n"
                                 "Count,0,0.00000,0.00000,3.00000,1,3.00000\r\n";
    }
    // folder_ is built before the constructor body runs, so the file can be written there; each
    // test gets its own temporary folder.
    std::string file() const { return folder_.str() + kUserVariablesFileName; }
    std::string fileText() const { return test_support::readFile(file()); }

    // Types `text` into the cell at (row, column) and ends with `key`.
    static void typeInto(VariableGridView* grid, VariableCellDelegate& delegate, int row,
                         int column, const QString& text, Qt::Key key = Qt::Key_Return) {
        // Making the cell current before edit() puts the editor on it, and selectAll before insert
        // replaces the value the editor opens with instead of adding to it.
        const QModelIndex index = grid->model()->index(row, column);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // An ASSERT here leaves only this helper, not the test that called it.
        ASSERT_NE(delegate.editor(), nullptr) << "no editor at " << row << "," << column;
        delegate.editor()->selectAll();
        delegate.editor()->insert(text);
        QTest::keyClick(delegate.editor(), key);
        // Posted events are handled before returning, so a move or new editor that the key queues
        // has happened when the test checks.
        ASSERT_TRUE(postedEventsHandled());
    }

    TempFolder folder_{"user-windows"};
    // Starts empty: the viewer gets its rows from the file it is given, while the editor tests
    // call ReadUserVar themselves.
    TUserVariables vars_;
    ScriptedDialogService dialogs_;
    CountingHost host_;
};

TEST_F(UserVariableWindows, TheViewerListsTheDefinedVariablesWithTheirValues) {
    UserVariablesWindow viewer(vars_, file(), dialogs_, host_);
    QAbstractItemModelTester tester(&viewer.model());
    UserVariableViewerModel& m = viewer.model();
    // The undefined second line of the file gets no row.
    ASSERT_EQ(m.rowCount(), 3);
    const std::vector<std::tuple<QString, QString, QString>> rows{
        {"#1000", "Len", "7.50"}, {"#1002", "Speed", "100.0"}, {"#1003", "Count", "3"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m.index(r, kViewerNumberColumn).data(), std::get<0>(rows[r]));
        EXPECT_EQ(m.index(r, kViewerNameColumn).data(), std::get<1>(rows[r]));
        EXPECT_EQ(m.index(r, kViewerValueColumn).data(), std::get<2>(rows[r]))
            << "a volatile variable starts with its default";
    }
    ASSERT_TRUE(showSettled(viewer));
    saveScreenshot(viewer, "user_variables_viewer");
}

TEST_F(UserVariableWindows, TheViewerSavesAndRestartsOnlyWhenAPermanentValueChanged) {
    struct Case {
        const char* name;
        int row;
        QString typed;
        bool written;
    };
    for (const Case& c :
         std::vector<Case>{{"volatile", 1, "55.5", false}, {"permanent", 0, "9.25", true}}) {
        SCOPED_TRACE(c.name);
        // A fresh host per case keeps counts apart; vars_ and the file are shared, so the check
        // after the loop sees the permanent case's write.
        CountingHost host;
        UserVariablesWindow viewer(vars_, file(), dialogs_, host);
        viewer.show();
        // Taken after showing and before the edit, so only what Ok writes can change the text.
        const std::string before = fileText();
        typeInto(viewer.grid(), viewer.delegate(), c.row, kViewerValueColumn, c.typed);
        EXPECT_TRUE(viewer.DataChanged());
        viewer.okButton()->click();
        EXPECT_FALSE(viewer.isVisible());
        // Only a written permanent value reinitialises, while one compile follows Ok in either
        // case.
        EXPECT_EQ(host.reinits, c.written ? 1 : 0);
        EXPECT_EQ(host.compiles, 1);
        EXPECT_EQ(fileText() != before, c.written);
        // variableIndex maps a viewer row to its place in vars_: viewer row 1 is Speed, variable
        // 2, because the undefined line has no row.
        EXPECT_EQ(vars_.get(viewer.model().variableIndex(c.row)).current, c.typed.toDouble());
        EXPECT_TRUE(dialogs_.shown.empty());
    }
    EXPECT_NE(fileText().find("Len,2,10.00000,0.00000,4.00000,1,9.25000"), std::string::npos);
}

TEST_F(UserVariableWindows, TheViewerKeepsAValueOutsideItsLimitsOutAndMovesOnWithEnter) {
    UserVariablesWindow viewer(vars_, file(), dialogs_, host_);
    viewer.show();
    // Len runs from 0 to 10: 11 is refused, and the edit stays open on it.
    typeInto(viewer.grid(), viewer.delegate(), 0, kViewerValueColumn, "11");
    // A refused value keeps the editor open on what was typed, so the operator can put it right.
    ASSERT_TRUE(viewer.delegate().editing());
    EXPECT_EQ(viewer.delegate().editor()->text(), "11");
    EXPECT_EQ(test_support::refusalShown(viewer),
              "Len Value: the value must lie between 0.00 and 10.00.");
    EXPECT_FALSE(viewer.DataChanged());
    EXPECT_EQ(viewer.model().variable(0).current, 7.5);
    // A comma is the decimal point; Enter takes it and goes on editing the next row.
    viewer.delegate().editor()->setText("3,5");
    QTest::keyClick(viewer.delegate().editor(), Qt::Key_Return);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(viewer.model().variable(0).current, 3.5);
    // Enter moves to row 1 and opens its editor, so the next keys go straight into Speed's value.
    EXPECT_EQ(viewer.grid()->currentIndex().row(), 1);
    EXPECT_TRUE(viewer.delegate().editing());
    // Speed has no limits.
    QTest::keyClicks(viewer.delegate().editor(), "-123456");
    // Up takes the value as Enter does but moves up without opening an editor.
    QTest::keyClick(viewer.delegate().editor(), Qt::Key_Up);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(viewer.model().variable(1).current, -123456.0);
    EXPECT_EQ(viewer.grid()->currentIndex().row(), 0);
    EXPECT_FALSE(viewer.delegate().editing()) << "Up moves without editing";
}

TEST_F(UserVariableWindows, ClosingTheViewerWithChangesAsks) {
    struct Case {
        QMessageBox::StandardButton answer;
        bool closes;
        double kept;
    };
    for (const Case& c : std::vector<Case>{{QMessageBox::Cancel, false, 0},
                                           {QMessageBox::No, true, 7.5},
                                           {QMessageBox::Yes, true, 2}}) {
        SCOPED_TRACE(c.answer);
        // Fresh variables and dialog service per case, so each case meets only its own answer and
        // question.
        TUserVariables vars;
        ScriptedDialogService dialogs;
        UserVariablesWindow viewer(vars, file(), dialogs, host_);
        viewer.show();
        // Up ends the edit without starting another.
        typeInto(viewer.grid(), viewer.delegate(), 0, kViewerValueColumn, "2", Qt::Key_Up);
        dialogs.answers = {c.answer};
        viewer.cancelButton()->click();
        ASSERT_EQ(dialogs.texts(), QStringList{"Do you want to Save?"});
        EXPECT_EQ(viewer.isVisible(), !c.closes);
        if (c.closes) {
            // No leaves the file's 7.5, Yes keeps the typed 2; after Cancel the window stays open
            // and kept is not checked.
            EXPECT_EQ(vars.get(0).current, c.kept);
        }
    }
}

TEST_F(UserVariableWindows, TheEditorKeepsTheNameRules) {
    struct Case {
        QString typed;
        bool accepted;
        std::string stored;
        bool message;
    };
    // Names are trimmed and may hold letters beyond ASCII or start with an underscore; a leading
    // digit or inner space is refused silently, and another row's name, whatever its letters'
    // case, is refused with a message.
    const std::vector<Case> cases{
        {"  città ", true, "città", false}, {"_x1", true, "_x1", false}, {"1x", false, "", false},
        {"a b", false, "", false},          {"len", false, "", true}, // Len is row 0
        {"LEN", false, "", true},           {"Speed", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ScriptedDialogService dialogs;
        VariableDefinitionsWindow editor(vars_, file(), dialogs);
        vars_.ReadUserVar(file());
        editor.RefetchData();
        editor.show();
        // Row 5 lies past the file's four lines, so it starts empty; Up opens no further editor,
        // so editing() afterwards means the name was refused.
        typeInto(editor.grid(), editor.delegate(), 5, kEditorNameColumn, c.typed, Qt::Key_Up);
        EXPECT_EQ(editor.delegate().editing(), !c.accepted) << "a refused name keeps the editor";
        EXPECT_EQ(editor.model().variable(5).name, c.stored);
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{"Variable already defined"} : QStringList{});
        if (c.message) {
            EXPECT_EQ(dialogs.shown.front().caption, "Error");
        }
    }
    // Renaming a row to its own name in other letters is no duplicate.
    VariableDefinitionsWindow editor(vars_, file(), dialogs_);
    editor.show();
    // Row 0 itself holds Len, so the duplicate check does not count it.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorNameColumn, "LEN");
    EXPECT_EQ(editor.model().variable(0).name, "LEN");
}

TEST_F(UserVariableWindows, TheEditorsNumbersStayInTheirRanges) {
    vars_.ReadUserVar(file());
    VariableDefinitionsWindow editor(vars_, file(), dialogs_);
    editor.show();
    QAbstractItemModelTester tester(&editor.model());
    // Decimals run from 0 to 5, so 6 is refused.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorDecimalsColumn, "6");
    ASSERT_TRUE(editor.delegate().editing());
    EXPECT_EQ(editor.delegate().editor()->text(), "6") << "refused, left to be put right";
    editor.delegate().CancelEdit();
    // Tab goes on to the next column, editing it.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorDecimalsColumn, "3", Qt::Key_Tab);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(editor.model().variable(0).decimals, 3);
    EXPECT_EQ(editor.grid()->currentIndex().column(), kEditorMaxColumn);
    EXPECT_TRUE(editor.delegate().editing());
    editor.delegate().CancelEdit();
    // The default of Len lies between 0 and 10.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorDefaultColumn, "10.5");
    EXPECT_TRUE(editor.delegate().editing());
    editor.delegate().CancelEdit();
    // Speed has no limits: a minimum typed with a comma is taken as written,
    // and a default outside a range of one value is refused, not changed.
    typeInto(editor.grid(), editor.delegate(), 2, kEditorMinColumn, "-10,5", Qt::Key_Up);
    EXPECT_EQ(editor.model().variable(2).minv, -10.5);
    // The maximum comes first because the minimum's range ends at the current maximum, 0 until
    // then; after both, the default's range is 10 to 10, so 50 falls outside.
    typeInto(editor.grid(), editor.delegate(), 2, kEditorMaxColumn, "10", Qt::Key_Up);
    typeInto(editor.grid(), editor.delegate(), 2, kEditorMinColumn, "10", Qt::Key_Up);
    typeInto(editor.grid(), editor.delegate(), 2, kEditorDefaultColumn, "50", Qt::Key_Up);
    EXPECT_TRUE(editor.delegate().editing());
    EXPECT_EQ(test_support::refusalShown(editor),
              "Speed Default: the value must lie between 10.0 and 10.0.");
    EXPECT_EQ(editor.model().variable(2).default_, 100);
    editor.delegate().CancelEdit();
    // Tab from the default goes to the next row's name.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorDefaultColumn, "6", Qt::Key_Tab);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(editor.grid()->currentIndex(), editor.model().index(1, kEditorNameColumn));
    EXPECT_TRUE(editor.delegate().editing());
    editor.delegate().CancelEdit();
}

TEST_F(UserVariableWindows, SavingTheEditorChecksDefaultsAndResetsChangedValues) {
    vars_.ReadUserVar(file());
    // Count gets a current value away from its default 3, so the save can show an unchanged
    // variable keeps it.
    vars_.setCurrent(3, 42); // Count's current value, unchanged in the editor
    VariableDefinitionsWindow editor(vars_, file(), dialogs_);
    int saved = 0;
    // saved counts definitionsSaved signals, one for each save that went through.
    QObject::connect(&editor, &VariableDefinitionsWindow::definitionsSaved, [&] { ++saved; });
    editor.show();
    // Len's default 4 lies above a new maximum of 3: Save goes back to the default.
    typeInto(editor.grid(), editor.delegate(), 0, kEditorMaxColumn, "3");
    const std::string before = fileText();
    // Len's default 4 now lies above the maximum 3, so Save writes nothing, sends no signal and
    // puts the editor on Len's default.
    editor.saveButton()->click();
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(editor.grid()->currentIndex(), editor.model().index(0, kEditorDefaultColumn));
    ASSERT_TRUE(editor.delegate().editing());
    QTest::keyClicks(editor.delegate().editor(), "2.5");
    // Escape drops what was typed, so the default is taken only by the edit that follows.
    QTest::keyClick(editor.delegate().editor(), Qt::Key_Escape);
    typeInto(editor.grid(), editor.delegate(), 0, kEditorDefaultColumn, "2.5");
    editor.saveButton()->click();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(editor.DataChanged());
    EXPECT_EQ(vars_.get(0).maxv, 3);
    EXPECT_EQ(vars_.get(0).current, 2.5) << "a changed variable starts from its default";
    EXPECT_EQ(vars_.get(3).current, 42) << "an unchanged one keeps its value";
    // The saved Len line carries the new maximum 3, default 2.5 and current value 2.5.
    EXPECT_NE(fileText().find("Len,2,3.00000,0.00000,2.50000,1,2.50000"), std::string::npos);
    saveScreenshot(editor, "user_parameter_editor");
}

TEST_F(UserVariableWindows, TheEditorsKeyboardInThePermanentColumn) {
    vars_.ReadUserVar(file());
    VariableDefinitionsWindow editor(vars_, file(), dialogs_);
    editor.show();
    VariableGridView* grid = editor.grid();
    grid->setFocus();
    // Speed's permanent flag starts at 0; the space bar turns it on without an editor.
    grid->setCurrentIndex(editor.model().index(2, kEditorPermanentColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(editor.model().variable(2).permanent);
    EXPECT_TRUE(editor.DataChanged());
    // Enter in the permanent column moves to the next row's name and opens its editor.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(grid->currentIndex(), editor.model().index(3, kEditorNameColumn));
    ASSERT_TRUE(editor.delegate().editing());
    editor.delegate().CancelEdit();
    // A letter starts editing the focused cell with that letter.
    grid->setCurrentIndex(editor.model().index(7, kEditorNameColumn));
    // With no modifier the letter arrives lower-case, so the name becomes q.
    QTest::keyClick(grid, Qt::Key_Q, Qt::NoModifier);
    ASSERT_TRUE(editor.delegate().editing());
    QTest::keyClick(editor.delegate().editor(), Qt::Key_Return);
    ASSERT_TRUE(postedEventsHandled());
    EXPECT_EQ(editor.model().variable(7).name, "q");
    // Closing with changes asks; Cancel keeps the window.
    dialogs_.answers = {QMessageBox::Cancel};
    editor.closeButton()->click();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(dialogs_.texts(), QStringList{"Do you want to Save?"});
}

} // namespace
} // namespace sparvel
