// The numeric field takes what the operator types as its value only when the
// operator leaves it: nothing of the numbers on the way reaches its value.

#include "ui_base/kit/num_edit.h"

#include "tests/support/qt/typed_refusal.h"

#include <QFormLayout>
#include <QApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(NumEdit, TheValueWaitsForTheTextToBeTaken) {
    const struct {
        const char* keys;
        double taken;
    } cases[] = {
        {"12", 12},
        {"-3", -3},
        {".5", 0.5},
        {"1,5", 1.5}, // the comma becomes the point
        {"25\b", 2}, // "25", Backspace: a number on the way is never the value
    };
    for (const auto& c : cases) {
        TPBNumEdit edit(NumberField{3, 0, 0}, nullptr);
        edit.setValue(7);
        edit.clear();
        QSignalSpy changed(&edit, &TPBNumEdit::valueChanged);
        for (const char* k = c.keys; *k != 0; ++k) {
            if (*k == '\b')
                QTest::keyClick(&edit, Qt::Key_Backspace);
            else
                QTest::keyClick(&edit, *k);
        }
        EXPECT_EQ(changed.count(), 0) << c.keys;
        EXPECT_EQ(edit.value(), 7) << c.keys;
        EXPECT_TRUE(edit.commit()) << c.keys;
        EXPECT_EQ(edit.value(), c.taken) << c.keys;
        EXPECT_EQ(changed.count(), 1) << c.keys;
    }
}

TEST(NumEdit, AValueSetByTheProgramIsNotCheckedNorTaken) {
    TPBNumEdit edit(NumberField{3, 0, 100}, nullptr);
    QSignalSpy taken(&edit, &TPBNumEdit::taken);
    edit.setValue(250); // not checked
    EXPECT_EQ(edit.value(), 250);
    edit.setValue(40);
    EXPECT_EQ(taken.count(), 0);
}

// What a field does with each text the operator may type: the value it takes,
// or the refusal it shows, naming the field by its label, and the old value kept.
TEST(NumEdit, TypedTextsAreTakenOrRefusedByName) {
    const NumberField length{3, 0, 0};    // no limits of its own
    const NumberField count{0, 1, 99999}; // whole numbers
    const NumberField feed{3, 0, 500000};
    struct Case {
        const char* typed;
        NumberField field;
        const char* refusal; // empty: taken
        double value;
    };
    const Case cases[] = {
        {"2,5", length, "", 2.5},
        {"-4,5", length, "", -4.5},
        {"1.5", length, "", 1.5},
        {"  12 ", length, "", 12},
        {"1,250", length, "", 1.25}, // a comma is always the decimal point
        {"1.234,5", length, "Depth: \"1.234.5\" is not a number.", 0},
        {"1 234", length, "Depth: \"1 234\" is not a number.", 0},
        {"1'234", length, "Depth: \"1'234\" is not a number.", 0},
        {"", length, "Depth: a number is needed.", 0},
        {"-", length, "Depth: \"-\" is not a number.", 0},
        {"1.2345", length, "Depth: at most 3 decimals.", 0},
        {"1.2340", length, "", 1.234}, // a trailing zero is no decimal
        {"99999999999", length,
         "Depth: the value must lie between -999999.999 and 999999.999.", 0},
        {"2,5", count, "Depth: a whole number is needed.", 0},
        {"0", count, "Depth: the value must lie between 1 and 99999.", 0},
        {"-500", feed, "Depth: the value must lie between 0.000 and 500000.000.", 0},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* form = new QFormLayout(&window);
        auto* edit = new TPBNumEdit(c.field, &window);
        form->addRow(QStringLiteral("&Depth:"), edit);
        edit->setValue(7);
        QSignalSpy refused(edit, &TPBNumEdit::refused);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        if (QString::fromUtf8(c.typed).isEmpty())
            edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        if (*c.refusal == 0) {
            EXPECT_EQ(edit->refusal(), "") << c.typed;
            EXPECT_EQ(edit->value(), c.value) << c.typed;
            EXPECT_EQ(refused.count(), 0) << c.typed;
        } else {
            EXPECT_EQ(edit->refusal().toStdString(), c.refusal) << c.typed;
            EXPECT_EQ(edit->value(), 7) << c.typed << ": the old value stays";
            EXPECT_EQ(refused.count(), 1) << c.typed;
            EXPECT_EQ(test_support::refusalShown(window), edit->refusal()) << c.typed;
        }
    }
}

// A dialog acts on its fields only once each has taken its text.
TEST(NumEdit, CommitNumberFieldsStopsAtTheFirstRefusalAndTakesTheRest) {
    QWidget window;
    auto* form = new QFormLayout(&window);
    auto* first = new TPBNumEdit(NumberField{3, 0, 10}, &window);
    auto* second = new TPBNumEdit(NumberField{3, 0, 10}, &window);
    auto* hidden = new TPBNumEdit(NumberField{3, 0, 10}, &window);
    form->addRow(QStringLiteral("First"), first);
    form->addRow(QStringLiteral("Second"), second);
    form->addRow(QStringLiteral("Hidden"), hidden);
    hidden->hide(); // an option the mode does not use
    first->setText("2,5");
    second->setText("11");
    hidden->setText("abc");
    EXPECT_FALSE(commitNumberFields(&window));
    EXPECT_EQ(first->value(), 2.5);
    EXPECT_EQ(second->refusal(), "Second: the value must lie between 0.000 and 10.000.");
    second->setText("9");
    EXPECT_TRUE(commitNumberFields(&window));
    EXPECT_EQ(second->value(), 9);
}

// Shows `window` and makes it the active one, as the operator sees it.
bool shownActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

// A window acts on the fields of its tab pages not in front as well: the one
// refusing is brought to the front with the focus. A field the window hides
// (an option it does not use) and a field of another window are left alone.
TEST(NumEdit, CommitNumberFieldsTakesTheTabPagesBehindAndShowsTheRefusingOne) {
    QWidget window;
    auto* outer = new QFormLayout(&window);
    auto* tabs = new QTabWidget(&window);
    outer->addRow(tabs);
    auto* front = new QWidget;
    auto* behind = new QWidget;
    auto* frontForm = new QFormLayout(front);
    auto* behindForm = new QFormLayout(behind);
    tabs->addTab(front, QStringLiteral("Front"));
    tabs->addTab(behind, QStringLiteral("Behind"));
    auto* shown = new TPBNumEdit(NumberField{3, 1, 10000}, front);
    auto* unused = new TPBNumEdit(NumberField{3, 1, 10000}, front);
    auto* diameter = new TPBNumEdit(NumberField{3, 1, 10000}, behind);
    frontForm->addRow(QStringLiteral("Shown"), shown);
    frontForm->addRow(QStringLiteral("Unused"), unused);
    behindForm->addRow(QStringLiteral("Diameter"), diameter);
    frontForm->setRowVisible(unused, false);
    QWidget other(&window, Qt::Tool); // a small window the window owns
    auto* elsewhere = new TPBNumEdit(NumberField{3, 1, 10000}, &other);
    ASSERT_TRUE(shownActive(window));
    shown->setValue(5);
    diameter->setValue(80);
    unused->setText(QStringLiteral("0"));
    elsewhere->setText(QStringLiteral("0"));
    diameter->setText(QStringLiteral("20000"));
    shown->setFocus();
    EXPECT_FALSE(commitNumberFields(&window));
    EXPECT_EQ(tabs->currentWidget(), behind);
    EXPECT_TRUE(diameter->hasFocus());
    EXPECT_EQ(test_support::refusalShown(window).toStdString(),
              "Diameter: the value must lie between 1.000 and 10000.000.");
    EXPECT_EQ(diameter->value(), 80) << "the refused text is not the value";
    diameter->setText(QStringLiteral("60"));
    EXPECT_TRUE(commitNumberFields(&window));
    EXPECT_EQ(diameter->value(), 60);
}

// A field refused as its page goes out of sight does not take the focus back
// from the page shown: the keys typed there go where the operator looks.
TEST(NumEdit, ARefusedFieldOutOfSightLeavesTheFocusWhereItIs) {
    QWidget window;
    auto* layout = new QFormLayout(&window);
    auto* pages = new QStackedWidget(&window);
    layout->addRow(pages);
    auto* leftPage = new QWidget;
    auto* nextPage = new QWidget;
    auto* left = new TPBNumEdit(NumberField{3, 0, 10}, nullptr);
    auto* next = new TPBNumEdit(NumberField{3, 0, 10}, nullptr);
    (new QFormLayout(leftPage))->addRow(QStringLiteral("Left"), left);
    (new QFormLayout(nextPage))->addRow(QStringLiteral("Next"), next);
    pages->addWidget(leftPage);
    pages->addWidget(nextPage);
    ASSERT_TRUE(shownActive(window));
    left->setFocus();
    left->selectAll();
    QTest::keyClicks(left, "50");
    pages->setCurrentWidget(nextPage);
    next->setFocus();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_FALSE(left->refusal().isEmpty());
    EXPECT_TRUE(next->hasFocus());
    next->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "4");
    EXPECT_EQ(next->text(), "4");
    EXPECT_EQ(left->text(), "50");
}

} // namespace
} // namespace sparvel
