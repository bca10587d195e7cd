// The value dialogs mirror their models: a typed value reaches the model and
// its linked limits once its field takes it; a field left out of its limits
// keeps the focus, and its text never reaches the model.

#include "wizards/tube/tube_dialogs.h"
#include "tests/support/qt/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sparvel::tube {
namespace {

std::vector<TPBNumEdit*> editsOf(QWidget& dialog) {
    const QList<TPBNumEdit*> found = dialog.findChildren<TPBNumEdit*>();
    return {found.begin(), found.end()};
}

// Types `text` over the field's own and leaves it with Tab, as the operator
// does: the model takes the text then, or the field refuses it.
void type(TPBNumEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(TubeDialogs, SaddleOffsetFollowsTheBaseDiameterAndLeavingRefusesBeyondIt) {
    SaddleWindow dialog(nullptr);
    dialog.prepare(40, false);
    showActive(dialog);
    const auto edits = editsOf(dialog); // position, base, offset, angle
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_TRUE(edits[0]->hasFocus());
    EXPECT_FALSE(edits[3]->isVisible());
    EXPECT_EQ(edits[1]->text(), "80.000");
    EXPECT_FALSE(edits[2]->isEnabled());

    type(edits[1], "120");
    EXPECT_EQ(dialog.values.baseDiameter.value, 120);
    EXPECT_TRUE(edits[2]->isEnabled());
    EXPECT_EQ(dialog.values.offset.max, 20);

    type(edits[2], "35");
    edits[0]->setFocus();
    ASSERT_TRUE(test_support::postedEventsHandled()); // the refusal takes the focus back
    EXPECT_EQ(dialog.values.offset.value, 0) << "the model keeps the last value taken";
    EXPECT_EQ(edits[2]->text(), "35") << "the text stays to be put right";
    EXPECT_TRUE(edits[2]->hasFocus());
    EXPECT_EQ(edits[2]->refusal().toStdString(),
              "Offset laterale: the value must lie between -20.000 and 20.000.");
}

TEST(TubeDialogs, HoleOffsetLimitsTheWidening) {
    HoleWindow dialog(nullptr);
    dialog.values.upperDiameter.value = 40;
    dialog.prepare(40, true);
    showActive(dialog);
    const auto edits = editsOf(dialog); // position, upper, offset, angle, deform
    ASSERT_EQ(edits.size(), 5u);
    EXPECT_TRUE(edits[3]->isVisible());
    // The offset takes 12 of the 20 the radii leave: the widening may take
    // the rest, no more.
    type(edits[2], "-12");
    EXPECT_EQ(dialog.values.offset.value, -12);
    type(edits[4], "15");
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(edits[4]->refusal().toStdString(),
              "Deforma Y: the value must lie between -8.000 and 8.000.");
    EXPECT_EQ(dialog.values.deform.value, 0);
    type(edits[4], "8");
    EXPECT_EQ(dialog.values.deform.value, 8);
    EXPECT_EQ(dialog.values.offset.value, -12);
}

// The widening follows the offset the field takes, not the numbers typed on
// the way to it: "25" (beyond the room the radii leave) then Backspace is an
// offset of 2, and the widening keeps its 15.
TEST(TubeDialogs, AnOffsetTypedOnTheWayLeavesTheWideningAlone) {
    HoleWindow dialog(nullptr);
    dialog.values.upperDiameter.value = 40;
    dialog.prepare(40, false); // room 20 on each side
    showActive(dialog);
    const auto edits = editsOf(dialog); // position, upper, offset, angle, deform
    ASSERT_EQ(edits.size(), 5u);
    type(edits[4], "15");
    ASSERT_EQ(dialog.values.deform.value, 15);
    edits[2]->setFocus();
    edits[2]->selectAll();
    QTest::keyClicks(edits[2], "25");
    QTest::keyClick(edits[2], Qt::Key_Backspace);
    EXPECT_EQ(edits[4]->text(), "15.000") << "nothing happens before the field is left";
    QTest::keyClick(edits[2], Qt::Key_Tab);
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(dialog.values.offset.value, 2);
    EXPECT_EQ(dialog.values.deform.value, 15);
    EXPECT_EQ(edits[4]->text(), "15.000");
    EXPECT_EQ(dialog.values.deform.max, 18) << "the room the offset of 2 leaves";
}

// A joining pipe typed wider than the tube (80 mm) is refused in its own
// name and limits; the offset and the widening, which it leaves no room, are
// greyed and keep the right way round, and Ok names the diameter too.
TEST(TubeDialogs, AnUpperPipeWiderThanTheTubeIsRefusedByItsOwnField) {
    HoleWindow dialog(nullptr);
    dialog.prepare(40, false);
    showActive(dialog);
    const auto edits = editsOf(dialog); // position, upper, offset, angle, deform
    ASSERT_EQ(edits.size(), 5u);
    const std::string refusal =
        "Diametro del tubo superiore: the value must lie between 1.000 and 80.000.";
    type(edits[1], "200");
    EXPECT_FALSE(edits[2]->isEnabled());
    EXPECT_FALSE(edits[4]->isEnabled());
    EXPECT_LE(dialog.values.offset.min, dialog.values.offset.max);
    EXPECT_LE(dialog.values.deform.min, dialog.values.deform.max);
    QTest::keyClick(edits[1], Qt::Key_Tab);
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_TRUE(edits[1]->hasFocus());
    EXPECT_EQ(edits[1]->refusal().toStdString(), refusal);
    EXPECT_EQ(edits[2]->refusal().toStdString(), "");

    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "Ok")
            b->click();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_TRUE(dialog.isVisible()) << "a refused value keeps the dialog open";
    EXPECT_EQ(edits[1]->refusal().toStdString(), refusal);
    EXPECT_EQ(edits[2]->refusal().toStdString(), "");
}

TEST(TubeDialogs, PositionShowsZeroForAShift) {
    PositionWindow dialog(nullptr);
    dialog.prepare(250);
    showActive(dialog);
    const auto edit = editsOf(dialog).front();
    EXPECT_EQ(edit->text(), "250.000");
    dialog.findChild<QCheckBox*>()->setChecked(true);
    EXPECT_EQ(edit->text(), "0.000");
    EXPECT_TRUE(dialog.values.relative);
}

TEST(TubeDialogs, DirectionPreselection) {
    CutDirectionWindow dialog(nullptr);
    EXPECT_TRUE(dialog.left());
    dialog.setRight(true);
    EXPECT_FALSE(dialog.left());
    dialog.setRight(false);
    EXPECT_TRUE(dialog.left());
}

} // namespace
} // namespace sparvel::tube

int main(int argc, char** argv) {
    // Headless unless told otherwise, also when CTest lists the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application outlives every widget of the tests and ends before
    // Qt's own static objects.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
