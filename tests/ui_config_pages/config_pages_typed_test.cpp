#include "tests/ui_config_pages/config_pages_fixture.h"

// Numbers typed into the pages' fields and grid cells: what each takes,
// what it refuses and how the refusal is said, named and kept in sight.

namespace sparvel::config_pages_test {
namespace {

TEST_F(ConfigPagesTest, AMinusSignTypedOverAWholeCellKeepsItsSign) {
    ToolLibraryPage& t = *pages_->toolLibrary;
    t.setRows({{"1", "10", "6", "a", "mm", 0}});
    struct Case {
        const char* name;
        QTableWidget* grid;
        int page;
        int row;
        int column;
    };
    const Case cases[] = {{"work offset G55 X", pages_->coordSys->WCO, pgCoordinateSystems, 2, 1},
                          {"tool length", t.ToolLib, pgToolLibrary, 0, 2}};
    window_->show();
    for (const Case& c : cases) {
        window_->selectPage(c.page);
        if (!c.grid->item(c.row, c.column)) {
            setCell(c.grid, c.row, c.column, QStringLiteral("3"));
        }
        typeIntoCell(c.grid, c.row, c.column, QStringLiteral("-7.25"));
        EXPECT_EQ(c.grid->item(c.row, c.column)->text(), QStringLiteral("-7.25")) << c.name;
    }
    window_->reject();
}

// A comma typed in a grid is the decimal point in what is saved, never a
// dropped character that makes the number ten times larger; a text with a
// thousands separator, or beyond any sound offset, leaves the cell as it was
// and says so at the cell.
TEST_F(ConfigPagesTest, ACommaTypedInTheGridsIsTheDecimalPointInWhatIsSaved) {
    ParameterTable& parameters = host_.parameters;
    parameters.values[workOffsetParameter(2, 0)] = 10; // G55
    parameters.values[workOffsetParameter(2, 1)] = 20;
    parameters.values[workOffsetParameter(2, 2)] = -5;
    window_->onShow();
    ToolLibraryPage& t = *pages_->toolLibrary;
    t.setRows({{"1", "10", "6", "a", "mm", 0}});
    QTableWidget* wco = pages_->coordSys->WCO;
    window_->show();
    QApplication::setActiveWindow(window_.get());
    window_->selectPage(pgCoordinateSystems);
    typeIntoCell(wco, 2, 1, QStringLiteral("-4,5")); // G55 X
    for (const char* refused : {"1.234,5", "99999999999"}) {
        typeIntoCell(wco, 2, 2, QString::fromLatin1(refused)); // G55 Y keeps 20
        EXPECT_EQ(wco->item(2, 2)->text(), QStringLiteral("20.000")) << refused;
        EXPECT_TRUE(test_support::refusalShown(*window_).startsWith(QStringLiteral("G55 (2) Y: ")))
            << refused << ": " << test_support::refusalShown(*window_).toStdString();
    }
    window_->selectPage(pgToolLibrary);
    typeIntoCell(t.ToolLib, 0, 3, QStringLiteral("6,35"));
    window_->ConfirmBtClick();
    EXPECT_DOUBLE_EQ(parameters.saved[workOffsetParameter(2, 0)], -4.5);
    EXPECT_DOUBLE_EQ(parameters.saved[workOffsetParameter(2, 1)], 20);
    EXPECT_DOUBLE_EQ(config_.snapshot()->ToolLibrary[1].diameter, 6.35);
}

// A slot is a tool's whole number and a diameter is never below 0: what the
// cell cannot take leaves it as it was and says why at the cell, naming the
// column, instead of a dropped comma making slot 2,5 tool 25 or a dropped sign
// making -3 tool 3.
TEST_F(ConfigPagesTest, TheToolGridRefusesWhatCannotBeASlotOrADiameterAndSaysWhy) {
    ToolLibraryPage& t = *pages_->toolLibrary;
    t.setRows({{"1", "10", "6", "a", "mm", 0}});
    window_->show();
    QApplication::setActiveWindow(window_.get());
    window_->selectPage(pgToolLibrary);
    struct Case {
        int column;
        const char* typed;
        const char* cell; // what the cell holds afterwards
        bool refused;
    };
    const Case cases[] = {
        {1, "2,5", "1", true},   {1, "-3", "1", true},    {1, "257", "1", true},
        {1, "2.5", "1", true},   {1, "7", "7", false},    {1, "8,0", "8", false},
        {3, "-6", "6", true},    {3, "-0,5", "6", true},  {3, "6,35", "6.35", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.column));
        typeIntoCell(t.ToolLib, 0, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(t.ToolLib->item(0, c.column)->text(), QString::fromLatin1(c.cell));
        const QString note = test_support::refusalShown(*window_);
        if (!c.refused) {
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            continue;
        }
        // "<row> <column>: <why>", the why as every typed number says it.
        const QString header = t.ToolLib->horizontalHeaderItem(c.column)->text();
        const QString name = note.section(QStringLiteral(": "), 0, 0);
        EXPECT_TRUE(name.endsWith(QLatin1Char(' ') + header)) << note.toStdString();
        const NumberField field = c.column == 1 ? kSlotCell : kDiameterCell;
        EXPECT_EQ(note, typedRefusalText(name, QString::fromLatin1(c.typed),
                                         takeTyped(c.typed, field), field));
        // The note goes with the next key.
        QTest::keyClick(t.ToolLib, Qt::Key_Shift);
        test_support::postedEventsHandled();
    }
    window_->ConfirmBtClick();
    const TToolEntry saved = config_.snapshot()->ToolLibrary[1];
    EXPECT_EQ(saved.Slot, 8);
    EXPECT_DOUBLE_EQ(saved.diameter, 6.35);
}

TEST_F(ConfigPagesTest, TheVelocityEditorRefusesWhatTheBoardCannotHoldAndKeepsTheField) {
    ASSERT_DOUBLE_EQ(config_.snapshot()->Axis[0].resolution, 400);
    TAxisProfile& v = showVelocityTab(*window_, *pages_);
    const double velocity = v.Velocity();
    const double acceleration = v.Acceleration();
    // At 400 steps/mm the board's 32-bit step fields end at 5368708.8 mm/s²
    // and 322122528 mm/min.
    const QString accelRange = qtr("The acceleration must be above 0 and at most %1 %2.")
                                   .arg(QStringLiteral("5368708.80"), QStringLiteral("mm/s²"));
    const QString velRange = qtr("The max velocity must be above 0 and at most %1 %2.")
                                 .arg(QStringLiteral("322122528.0"), QStringLiteral("mm/min"));
    struct Case {
        const char* typed;
        bool velocityField;
        QString message;
    };
    const Case cases[] = {{"0", false, accelRange},
                          {"-5", false, accelRange},
                          {"99999999", false, accelRange},
                          {"0", true, velRange},
                          {"400000000", true, velRange}};
    for (const Case& c : cases) {
        dialogs_.shown.clear();
        TPBNumEdit& field = c.velocityField ? *v.vel : *v.accel;
        typeInto(field, QString::fromLatin1(c.typed));
        ASSERT_EQ(dialogs_.shown.size(), 1u) << c.typed;
        EXPECT_EQ(dialogs_.shown[0].icon, DialogService::Icon::Warning);
        EXPECT_EQ(dialogs_.shown[0].text.toStdString(), c.message.toStdString()) << c.typed;
        EXPECT_DOUBLE_EQ(v.Velocity(), velocity) << c.typed;
        EXPECT_DOUBLE_EQ(v.Acceleration(), acceleration) << c.typed;
        EXPECT_DOUBLE_EQ(field.value(), c.velocityField ? velocity : acceleration)
            << "the field shows the value that stays";
        EXPECT_TRUE(field.hasFocus()) << c.typed;
    }
    // The largest value taken: the ramp lasts microseconds, yet the time
    // axis still tells its ticks apart.
    dialogs_.shown.clear();
    typeInto(*v.accel, QStringLiteral("5368708.8"));
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_DOUBLE_EQ(v.Acceleration(), 5368708.8);
    auto* time = qobject_cast<QValueAxis*>(v.chartView->chart()->axes(Qt::Horizontal).at(0));
    ASSERT_NE(time, nullptr);
    QStringList labels;
    for (int i = 0; i < time->tickCount(); ++i) {
        const double at = time->min() + (time->max() - time->min()) * i / (time->tickCount() - 1);
        labels << QString::asprintf(time->labelFormat().toLatin1().constData(), at);
    }
    labels.removeDuplicates();
    EXPECT_EQ(labels.size(), time->tickCount()) << labels.join(' ').toStdString();
    ASSERT_TRUE(test_support::postedEventsHandled());
    screenshot("velocity_steep_ramp");

    window_->ConfirmBtClick();
    EXPECT_DOUBLE_EQ(config_.snapshot()->Axis[0].Acceleration, 5368708.8) << "the board takes it";
}

TEST_F(ConfigPagesTest, ASaveRefusalNamesTheAxisAndFieldAndShowsIt) {
    auto* axisPages = window_->findChild<QTabWidget*>(QStringLiteral("AxisPgControl"));
    auto* axisTabs = window_->findChild<QTabWidget*>(QStringLiteral("AxisPage"));
    auto* save = window_->findChild<QPushButton*>(QStringLiteral("ConfirmBt"));
    struct Case {
        const char* what;
        std::function<void()> edit; // left on another page
        QString message;
        QWidget* field;
        int axisTab;      // of the axis frame, or -1
        int velocityAxis; // of the profile editor, or -1
    };
    TAxisProfile& v = *pages_->velocity;
    const QString atResolution = qtr("The configuration was not saved: the controller cannot "
                                     "take \"%1\" of the axis %2 at the axis resolution.");
    const Case cases[] = {
        {"a limit of Y",
         [&] {
             axisPages->setCurrentIndex(1);
             typeInto(*window_->findChild<TPBNumEdit*>(QStringLiteral("MaxLim")),
                      QStringLiteral("99999999999"));
         },
         atResolution.arg(qtr("Limits") + QLatin1Char(' ') + qtr("Max"), QStringLiteral("Y")),
         window_->findChild<TPBNumEdit*>(QStringLiteral("MaxLim")), 1, -1},
        // Taken by the editor at 400 steps/mm; too much once Z has 800.
        {"the acceleration of Z after its resolution",
         [&] {
             axisTabs->setCurrentIndex(1);
             window_->findChild<QGroupBox*>(QStringLiteral("rgAxis"))
                 ->findChildren<QRadioButton*>()
                 .at(2)
                 ->click();
             typeInto(*v.accel, QStringLiteral("5000000"));
             axisTabs->setCurrentIndex(0);
             axisPages->setCurrentIndex(2);
             typeInto(*window_->findChild<TPBNumEdit*>(QStringLiteral("Resolution")),
                      QStringLiteral("800"));
         },
         atResolution.arg(qtr("Acceleration"), QStringLiteral("Z")), v.accel, -1, 2},
    };
    window_->show();
    QApplication::setActiveWindow(window_.get());
    for (const Case& c : cases) {
        window_->onShow();
        ASSERT_TRUE(window_->selectPage(pgAxis));
        c.edit();
        ASSERT_TRUE(window_->selectPage(pgOptions));
        dialogs_.shown.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        // A frame moved onto another tab shows itself then.
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(window_->isVisible()) << c.what;
        ASSERT_EQ(dialogs_.shown.size(), 1u) << c.what;
        EXPECT_EQ(dialogs_.shown[0].text.toStdString(), c.message.toStdString()) << c.what;
        EXPECT_EQ(window_->currentPage(), pgAxis) << c.what;
        EXPECT_EQ(window_->findChild<QTreeWidget*>()->currentItem()->data(0, Qt::UserRole).toInt(),
                  pgAxis)
            << c.what;
        EXPECT_TRUE(c.field->isVisible()) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), c.field) << c.what;
        if (c.axisTab >= 0) {
            EXPECT_EQ(axisPages->currentIndex(), c.axisTab) << c.what;
        }
        if (c.velocityAxis >= 0) {
            EXPECT_EQ(pages_->CurrAxisProf, c.velocityAxis) << c.what;
            EXPECT_DOUBLE_EQ(v.Acceleration(), 5000000) << "the refused value is shown";
        }
    }
    screenshot("save_refused");
    window_->reject();
}

// A cell left on a text it refuses stops the Save: the window stays with the
// cell's editor open on that text and the reason said, nothing is written;
// once put right, the Save goes through. The tool file keeps 3 decimals, and
// so do the tool length and diameter cells.
TEST_F(ConfigPagesTest, ACellLeftOnARefusedTextStopsTheSave) {
    ParameterTable& parameters = host_.parameters;
    parameters.values[workOffsetParameter(2, 0)] = 10; // G55 X
    ToolLibraryPage& t = *pages_->toolLibrary;
    struct Case {
        const char* what;
        int page;
        QTableWidget* grid;
        int row;
        int column;
        NumberField field;
        const char* refused;
        const char* putRight;
        std::function<double()> saved;
    };
    const Case cases[] = {
        {"work offset G55 X", pgCoordinateSystems, pages_->coordSys->WCO, 2, 1, kNumberCell,
         "1.234,5", "-4,5", [&] { return parameters.saved[workOffsetParameter(2, 0)]; }},
        {"tool length", pgToolLibrary, t.ToolLib, 0, 2, kLengthCell, "12,3456", "12,346",
         [&] { return config_.snapshot()->ToolLibrary[1].length; }},
        {"tool diameter", pgToolLibrary, t.ToolLib, 0, 3, kDiameterCell, "6,3501", "6,35",
         [&] { return config_.snapshot()->ToolLibrary[1].diameter; }},
    };
    auto* save = window_->findChild<QPushButton*>(QStringLiteral("ConfirmBt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        window_->onShow();
        t.setRows({{"1", "10", "6", "a", "mm", 0}});
        ASSERT_TRUE(window_->selectPage(c.page));
        const QString before = c.grid->item(c.row, c.column)->text();
        QLineEdit* editor = typeIntoOpenCell(c.grid, c.row, c.column, QString::fromLatin1(c.refused));
        ASSERT_NE(editor, nullptr);
        dialogs_.shown.clear();
        const int saves = parameters.saves;
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(window_->isVisible());
        EXPECT_EQ(parameters.saves, saves);
        // "<row> <column>: <why>", as the note at the cell says it.
        const QString note = test_support::refusalShown(*window_);
        const QString typed = QString::fromLatin1(c.refused).replace(QLatin1Char(','), QLatin1Char('.'));
        const QString cell = note.section(QStringLiteral(": "), 0, 0);
        EXPECT_TRUE(cell.endsWith(QLatin1Char(' ') + c.grid->horizontalHeaderItem(c.column)->text()))
            << note.toStdString();
        EXPECT_EQ(note, typedRefusalText(cell, typed, takeTyped(typed.toStdString(), c.field), c.field));
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text.toStdString(),
                  qtr("The configuration was not saved: %1").arg(note).toStdString());
        EXPECT_EQ(QApplication::focusWidget(), editor);
        EXPECT_EQ(editor->text(), typed);
        EXPECT_EQ(c.grid->item(c.row, c.column)->text(), before);

        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(c.putRight));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_FALSE(window_->isVisible());
        EXPECT_DOUBLE_EQ(c.saved(), QString::fromLatin1(c.putRight).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    }
}

// A number refused on the page shown keeps that page, its field with the
// focus, when the operator turns to another page or tab: the keys typed next
// go to the field the operator sees, never to one out of sight.
TEST_F(ConfigPagesTest, ARefusedFieldKeepsItsPageAndTheKeys) {
    auto* tree = window_->findChild<QTreeWidget*>();
    auto* axisTabs = window_->findChild<QTabWidget*>(QStringLiteral("AxisPgControl"));
    struct Case {
        const char* what;
        int page;
        const char* field;
        const char* typed;
        std::function<void()> leave;
        std::function<bool()> stays;
    };
    const Case cases[] = {
        {"the tree's JOG page", pgOptions, "GridStep", "1,234",
         [&] {
             for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                 if ((*it)->data(0, Qt::UserRole).toInt() == pgJog) {
                     QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                                       tree->visualItemRect(*it).center());
                 }
             }
         },
         [&] { return window_->currentPage() == pgOptions; }},
        {"the axis Y tab", pgAxis, "HmVel", "150",
         [&] {
             QTest::mouseClick(axisTabs->tabBar(), Qt::LeftButton, {},
                               axisTabs->tabBar()->tabRect(1).center());
         },
         [&] { return axisTabs->currentIndex() == 0; }},
    };
    window_->show();
    QApplication::setActiveWindow(window_.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_->onShow();
        ASSERT_TRUE(window_->selectPage(c.page));
        axisTabs->setCurrentIndex(0);
        auto* field = window_->findChild<TPBNumEdit*>(QString::fromLatin1(c.field));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        c.leave();
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(c.stays());
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(field->isVisible());
        EXPECT_FALSE(field->refusal().isEmpty());
        field->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "5");
        EXPECT_EQ(field->text(), "5");
        c.leave();
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_FALSE(c.stays()) << "taken, the field lets the page go";
    }
    window_->reject();
}

// Every number field of the pages has a name of its own, in refusals and for
// assistive tools: fields whose labels read alike ("Min" and "Max" of the
// limits, "1" of the speeds and of the distances, "Origin X" of the rotary
// axes A, B and C) are told apart.
TEST_F(ConfigPagesTest, EveryNumberFieldHasANameOfItsOwn) {
    std::map<QString, QString> fieldOfName;
    for (TPBNumEdit* field : window_->findChildren<TPBNumEdit*>()) {
        const QString name = field->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << field->objectName().toStdString();
        EXPECT_EQ(name, field->caption()) << field->objectName().toStdString();
        const auto [at, added] = fieldOfName.emplace(name, field->objectName());
        EXPECT_TRUE(added) << name.toStdString() << ": " << at->second.toStdString() << " and "
                           << field->objectName().toStdString();
    }
    const std::pair<const char*, QString> named[] = {
        {"MinLim", qtr("Limits") + QLatin1Char(' ') + qtr("Min")},
        {"JS1", qtr("Jog velocity") + QStringLiteral(" 1")},
        {"JD1", qtr("Jog distances (Keypad)") + QStringLiteral(" 1")},
        {"BAxisOriginX", QStringLiteral("B ") + qtr("Origin %1").arg(QStringLiteral("X"))},
    };
    for (const auto& [object, name] : named) {
        EXPECT_EQ(window_->findChild<TPBNumEdit*>(QString::fromLatin1(object))->accessibleName(),
                  name)
            << object;
    }
}

} // namespace
} // namespace sparvel::config_pages_test
