// Every number an operator can type, in every window and wizard the program
// makes, found from the widget tree so that a field added later is walked too:
// a comma is the decimal point, a thousands separator never joins digits, an
// empty or out-of-range text is refused, and a refusal names its field and
// leaves the value as it was. A typed text is never stored as another number.

#include "tests/ui_main_window/window_fixture.h"

#include "config/typed_number.h"
#include "tests/support/qt/typed_refusal.h"
#include "tests/support/qt/wait.h"
#include "ui/config_window/grid_cells.h"
#include "ui/config_window/tool_grid_rules.h"
#include "ui/dialogs/position_dialog.h"
#include "ui/dialogs/variable_grid.h"
#include "ui_base/kit/num_edit.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>
#include <QTest>

#include <optional>

namespace sparvel {
namespace {

const char* const kTypedTexts[] = {"2,5", "-4,5", "1.5", "", "99999999999"};

// Where a widget is, for the failure messages: its window and its name.
std::string where(const QWidget& w) {
    return (w.window()->objectName() + QLatin1Char('(') + w.window()->windowTitle() +
            QStringLiteral(")/") + w.objectName())
        .toStdString();
}

std::optional<double> typedNumber(const char* text) {
    return readTypedNumber(text);
}

// What a text must come to, whatever else the field decides: a number the
// field can show and hold is taken, no number and one beyond the field's range
// is refused.
void expectTheRule(const char* text, bool taken, const NumberField& field, const std::string& at) {
    const std::optional<double> number = typedNumber(text);
    if (!number || *number > typedMaximum(field)) {
        EXPECT_FALSE(taken) << at << " took \"" << text << "\"";
    } else if (field.decimals >= 1 && *number >= typedMinimum(field) &&
               *number <= typedMaximum(field)) {
        EXPECT_TRUE(taken) << at << " refused \"" << text << "\"";
    }
}

// Whether a label of `window` shows `caption` (an accelerator and a closing
// colon aside), so that the operator finds the field a refusal names.
// Whether `caption` is a text the window shows beside its fields: a label's,
// or where labels read alike (rows "1" to "5" of two columns, "Min" and "Max"
// of one row), a group's caption or title followed by its row's label.
bool labelled(const QWidget& window, const QString& caption) {
    QStringList shown;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        QString text = label->text().remove(QLatin1Char('&')).trimmed();
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        shown << text.trimmed();
    }
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        shown << group->title().remove(QLatin1Char('&')).trimmed();
    if (caption.isEmpty())
        return false;
    if (shown.contains(caption))
        return true;
    for (int blank = caption.indexOf(QLatin1Char(' ')); blank > 0;
         blank = caption.indexOf(QLatin1Char(' '), blank + 1))
        if (shown.contains(caption.left(blank)) && shown.contains(caption.mid(blank + 1)))
            return true;
    return false;
}

void typeInto(QLineEdit& edit, const char* text) {
    edit.selectAll();
    edit.del();
    if (edit.isEnabled())
        QTest::keyClicks(&edit, QString::fromLatin1(text));
    else
        edit.setText(QString::fromLatin1(text));
}

class TypedNumbersTest : public test::WindowFixture {
protected:
    void SetUp() override { makeWindow(); }
};

// The refusal as the operator sees it, in Italian and in English: the note
// under the field of the position dialog, with the field's text as typed.
using TypedRefusalTest = test::WindowFixture;

TEST_F(TypedRefusalTest, IsShownUnderTheFieldInTheWindowsLanguage) {
    for (const auto& [language, file] :
         {std::pair{"0", "typed_refusal_it.png"}, std::pair{"1", "typed_refusal_en.png"}}) {
        makeWindow(std::string("[Settings]\nLanguage=") + language + "\nCheckForUpdates=0\n");
        auto* dialog = window->findChild<PositionDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->setValues({1.5, -2, 3.25, 90, 0, -45.125});
        dialog->CurrentAxis = 0;
        dialog->open();
        QApplication::setActiveWindow(dialog);
        TPBNumEdit* x = dialog->field(0);
        x->selectAll();
        QTest::keyClicks(x, "1.234,5");
        QTest::keyClick(x, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible()) << "a refused text keeps the dialog open";
        EXPECT_EQ(dialog->values()[0], 1.5);
        QString shown;
        EXPECT_TRUE(test_support::eventuallyWithEvents([&] {
            shown = test_support::refusalShown(*dialog);
            return !shown.isEmpty();
        }, 5000)) << "no note of the refusal";
        EXPECT_TRUE(shown.startsWith(QStringLiteral("X: \"1.234.5\""))) << shown.toStdString();
        QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
        const QRect area = dialog->frameGeometry().adjusted(0, 0, 220, 60);
        dialog->screen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/") + QString::fromLatin1(file));
        dialog->reject();
    }
}

TEST_F(TypedNumbersTest, NoEntryIsASpinBoxThatReadsACommaAsAGroupSeparator) {
    for (QWidget* w : QApplication::allWidgets())
        EXPECT_EQ(qobject_cast<QAbstractSpinBox*>(w), nullptr) << where(*w);
}

TEST_F(TypedNumbersTest, EveryNumericFieldTakesTheTypedNumberOrRefusesItByName) {
    QStringList walked;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* field = qobject_cast<TPBNumEdit*>(w);
        if (field == nullptr)
            continue;
        walked << field->objectName();
        const std::string at = where(*field);
        const QString caption = field->caption();
        EXPECT_TRUE(labelled(*field->window(), caption))
            << at << ": a refusal names it by its label, not \"" << caption.toStdString() << '"';
        for (const char* text : kTypedTexts) {
            field->setValue(field->field().limited() ? field->field().minimum : 0);
            const double before = field->value();
            // The field's own rule, without what its window does with a
            // value it takes.
            const QSignalBlocker quiet(field);
            typeInto(*field, text);
            const bool taken = field->commit();
            if (taken) {
                EXPECT_EQ(field->value(), typedNumber(text).value_or(-1)) << at << " " << text;
            } else {
                EXPECT_EQ(field->value(), before) << at << " " << text;
                EXPECT_TRUE(field->refusal().startsWith(caption + QStringLiteral(": ")))
                    << at << " " << text << ": " << field->refusal().toStdString();
            }
            expectTheRule(text, taken, field->field(), at);
        }
        field->setValue(field->field().limited() ? field->field().minimum : 0);
    }
    // The walk reached the windows the operator types numbers into.
    for (const char* name : {"EPosX", "hDepth", "hdepth", "ScanResX", "Feed", "PBNumEdit1",
                             "GridStep", "MaxLim", "accel"})
        EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name;
}

// A grid cell takes what it is typed through the grid's own key filter, and
// keeps its number when it refuses.
std::optional<QString> typeIntoCell(QAbstractItemView& view, const QModelIndex& index,
                                    const char* text) {
    auto* delegate = qobject_cast<GridCellDelegate*>(view.itemDelegate());
    QStyleOptionViewItem option;
    QWidget* editor = delegate->createEditor(view.viewport(), option, index);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const int kind = edit != nullptr ? edit->property("cellKind").toInt() : -1;
    if (kind != static_cast<int>(CellKind::Number) && kind != static_cast<int>(CellKind::Slot)) {
        delete editor;
        return std::nullopt;
    }
    delegate->setEditorData(edit, index);
    typeInto(*edit, text);
    delegate->setModelData(edit, view.model(), index);
    delete editor;
    return index.data(Qt::EditRole).toString();
}

TEST_F(TypedNumbersTest, EveryNumberCellOfTheConfigurationGridsStoresTheTypedNumberOrKeepsItsOwn) {
    bool walked = false;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (view == nullptr || qobject_cast<GridCellDelegate*>(view->itemDelegate()) == nullptr)
            continue;
        QAbstractItemModel& model = *view->model();
        ASSERT_GT(model.rowCount(), 0) << where(*view);
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(0, column);
            for (const char* text : kTypedTexts) {
                model.setData(index, QStringLiteral("7"));
                const std::optional<QString> cell = typeIntoCell(*view, index, text);
                if (!cell)
                    break;
                walked = true;
                const std::string at = where(*view) + " column " + std::to_string(column);
                const std::optional<double> stored = readTypedNumber(cell->toStdString());
                ASSERT_TRUE(stored) << at << " " << text << ": " << cell->toStdString();
                const bool taken = *stored != 7;
                if (taken) {
                    EXPECT_EQ(*stored, typedNumber(text).value_or(-1)) << at << " " << text;
                }
                expectTheRule(text, taken,
                              qobject_cast<GridCellDelegate*>(view->itemDelegate())
                                  ->numberField(column),
                              at);
            }
        }
    }
    EXPECT_TRUE(walked);
}

// The user-variable grids check their cells by the same rule.
TEST_F(TypedNumbersTest, EveryNumberCellOfTheVariableGridsIsCheckedByTheSameRule) {
    bool walked = false;
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<VariableGridView*>(w);
        auto* delegate =
            view != nullptr ? qobject_cast<VariableCellDelegate*>(view->itemDelegate()) : nullptr;
        if (delegate == nullptr || view->model()->rowCount() == 0)
            continue;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(0, column);
            const VariableCellDelegate::Cell cell = delegate->cellOf(index);
            if (cell.kind != VariableCellDelegate::Cell::Number)
                continue;
            walked = true;
            const NumberField field = numEditField(cell.range, cell.decimals);
            for (const char* text : kTypedTexts) {
                const TypedValue typed = checkNumEdit(text, cell.range, cell.decimals);
                const std::string at = where(*view) + " column " + std::to_string(column);
                if (typed.taken()) {
                    EXPECT_EQ(typed.value, typedNumber(text).value_or(-1)) << at << " " << text;
                }
                expectTheRule(text, typed.taken(), field, at);
            }
        }
    }
    EXPECT_TRUE(walked);
}

} // namespace
} // namespace sparvel
