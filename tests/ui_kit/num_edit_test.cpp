// The numeric field announces each complete number while it is typed, but
// takes it as its value only when the operator leaves it.

#include "ui/kit/num_edit.h"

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
    edit.setValue(40);
    edit.setText("250");
    EXPECT_FALSE(edit.commit());
    EXPECT_EQ(edit.value(), 100);
    EXPECT_EQ(typed.count(), 0);
}

} // namespace
} // namespace sparvel
