// The numeric field announces each complete number while it is typed, but
// takes it as its value only when the operator leaves it.

#include "ui_base/kit/num_edit.h"

#include "tests/support/qt/typed_refusal.h"

#include <QFormLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace sparvel {
namespace {

TEST(NumEdit, TypedNumbersAreAnnouncedAndTheValueWaitsForLeaving) {
    const struct {
        const char* keys;
        std::vector<double> announced; // one per complete number on the way
    } cases[] = {
        {"12", {1, 12}},
        {"-3", {-3}},   // "-" alone is no number yet
        {".5", {0.5}},  // nor "."
        {"1,5", {1, 1, 1.5}}, // the comma becomes the point
    };
    for (const auto& c : cases) {
        TPBNumEdit edit(NumberField{3, 0, 0}, nullptr);
        edit.setValue(7);
        edit.clear();
        QSignalSpy typed(&edit, &TPBNumEdit::numberTyped);
        QTest::keyClicks(&edit, c.keys);
        std::vector<double> got;
        for (const QList<QVariant>& args : typed)
            got.push_back(args.at(0).toDouble());
        EXPECT_EQ(got, c.announced) << c.keys;
        EXPECT_EQ(edit.value(), 7) << c.keys;
        EXPECT_TRUE(edit.commit()) << c.keys;
        EXPECT_EQ(edit.value(), c.announced.back()) << c.keys;
    }
}

TEST(NumEdit, AValueSetByTheProgramIsNotAnnouncedAsTyped) {
    TPBNumEdit edit(NumberField{3, 0, 100}, nullptr);
    QSignalSpy typed(&edit, &TPBNumEdit::numberTyped);
    edit.setValue(250); // not checked
    EXPECT_EQ(edit.value(), 250);
    edit.setValue(40);
    EXPECT_EQ(typed.count(), 0);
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

} // namespace
} // namespace sparvel
