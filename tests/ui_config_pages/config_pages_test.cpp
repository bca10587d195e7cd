/*
 * Drives the real configuration pages through the shared ConfigPagesTest fixture: each test seeds
 * the configuration store, the recording host's parameter table or the page widgets, then acts as
 * the operator would, by calling page handlers, clicking or typing. It checks what reached the
 * store, the files in the test's folder, the host's call log and the scripted dialogs. PagesHost
 * reports a macro line as faulty where it holds a "Q", so faults are placed by writing that
 * letter. Answers to questions are queued in dialogs_.answers, and typed names in
 * pagesHost_.typed, before the act that asks for them.
 */
#include "tests/ui_config_pages/config_pages_fixture.h"

// The pages' acts: macros checked and saved, profiles made and chosen, the
// tool and offset grids, the velocity profiles, the window's language.

namespace sparvel::config_pages_test {
namespace {

TEST_F(ConfigPagesTest, EachPageIsPhotographed) {
    // Seeds macro 0, two tools and G55 offsets so that the screenshots show filled grids and
    // editors, not empty pages.
    config_.macros().SaveMacroToFile({"G0 X0 Y0", "G1 Z-1 F300", "M5"}, 0);
    config_.edit([](ConfigSnapshot& s) {
        s.ToolLibrary[1] = {1, 1, 25.4, 6, "End mill 6", 0};
        s.ToolLibrary[2] = {2, 2, 31.25, 3, "Drill 3", 1};
    });
    host_.parameters.values[workOffsetParameter(2, 0)] = 10;
    host_.parameters.values[workOffsetParameter(2, 1)] = 20;
    host_.parameters.values[workOffsetParameter(2, 2)] = -5;
    config_.SaveToolFile();
    // Origin 2 makes G55, row 2 of the offsets grid, the active system; the check at the end of
    // the test depends on it.
    pagesHost_.origin = 2;
    // Shown again so the pages reload what was seeded after SetUp's first onShow.
    window_->onShow();
    pages_->macros->FillMacroCB();
    window_->resize(960, 660);
    window_->show();
    const std::pair<int, const char*> shots[] = {{pgCoordinateSystems, "coordinate_systems"},
                                                 {pgToolLibrary, "tool_library"},
                                                 {pgMachine, "machine"},
                                                 {pgMacros, "macros"}};
    for (const auto& [page, name] : shots) {
        ASSERT_TRUE(window_->selectPage(page));
        screenshot(name);
    }
    window_->selectPage(pgToolChange);
    auto* tabs = window_->pageWidget(pgToolChange)->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Opens the tab that holds the tool change macros, found by ancestry rather than by a fixed
    // index.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(pages_->toolChange)) {
            tabs->setCurrentIndex(i);
        }
    }
    screenshot("tool_change_macros");
    tabs->setCurrentIndex(0);
    screenshot("tool_change_sensor");
    window_->selectPage(pgAxis);
    auto* axisTabs = window_->findChild<QTabWidget*>(QStringLiteral("AxisPage"));
    for (int i = 0; axisTabs && i < axisTabs->count(); ++i) {
        if (axisTabs->widget(i)->isAncestorOf(pages_->velocity)) {
            axisTabs->setCurrentIndex(i);
        }
    }
    // Lets posted layout and paint events run first, so the chart is drawn before it is grabbed.
    ASSERT_TRUE(test_support::postedEventsHandled());
    screenshot("velocity_profile");
    // The active system's name is on red.
    EXPECT_EQ(pages_->coordSys->WCO->item(2, 0)->background().color(), QColor(Qt::red));
    // Only the active system is marked: row 1, G54, has no brush at all.
    EXPECT_EQ(pages_->coordSys->WCO->item(1, 0)->background().style(), Qt::NoBrush);
    window_->hide();
}

TEST_F(ConfigPagesTest, AFaultyMacroLineIsShownWithTheCaretOnItAndNothingSaved) {
    MacrosPage& m = *pages_->macros;
    // The fault is on index 2, "G1 Q5 X2". PagesHost returns linenum 2 and xpos 3, the position of
    // Q, and the label counts lines from 1, so it reads "3 Unknown word".
    typeLines(*m.MacroEdit, {"G0 X0", "", "G1 Q5 X2"});
    EXPECT_FALSE(m.SaveMacro());
    EXPECT_EQ(m.MacroErLab->text(), qtr("Line: ") + QStringLiteral("3 Unknown word"));
    int line = -1, column = -1;
    m.MacroEdit->getCursorPosition(&line, &column);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 3);
    std::vector<std::string> saved;
    config_.macros().ReadMacroFromFile(saved, 0);
    // The folder is fresh and the save was refused, so macro 0 has no file content yet.
    EXPECT_TRUE(saved.empty());

    typeLines(*m.MacroEdit, {"G0 X0", "M5"});
    // With no Q left the save goes through and clears the editor's modified state.
    EXPECT_TRUE(m.SaveMacro());
    EXPECT_FALSE(m.modified());
    config_.macros().ReadMacroFromFile(saved, 0);
    EXPECT_EQ(saved, (std::vector<std::string>{"G0 X0", "M5"}));
}

TEST_F(ConfigPagesTest, ChoosingAnotherMacroAsksAboutTheEdits) {
    MacrosPage& m = *pages_->macros;
    config_.macros().SaveMacroToFile({"M3"}, 1);
    // Yes: the edits become M100, then M101 is shown.
    typeLines(*m.MacroEdit, {"G0 Z5"});
    // One queued answer, consumed by the save question that macroChange asks because the editor
    // was modified.
    dialogs_.answers = {QMessageBox::Yes};
    m.macroBox->setCurrentIndex(1);
    m.macroChange(1);
    EXPECT_TRUE(said(qtr("Macro has changed. Do you want to save it?")));
    std::vector<std::string> lines;
    config_.macros().ReadMacroFromFile(lines, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"G0 Z5"});
    EXPECT_EQ(m.CurrentMacro, 1);
    EXPECT_EQ(editorLines(*m.MacroEdit), std::vector<std::string>{"M3"});

    // No: M101 keeps its file, M100 is shown.
    typeLines(*m.MacroEdit, {"G0 Z9"});
    dialogs_.answers = {QMessageBox::No};
    m.macroBox->setCurrentIndex(0);
    m.macroChange(0);
    config_.macros().ReadMacroFromFile(lines, 1);
    EXPECT_EQ(lines, std::vector<std::string>{"M3"});
    EXPECT_EQ(m.CurrentMacro, 0);

    // Yes with a faulty line: the list stays on the macro being edited.
    typeLines(*m.MacroEdit, {"Q"});
    // Yes leads to a save of "Q", which fails, so the change of macro must be undone.
    dialogs_.answers = {QMessageBox::Yes};
    m.macroBox->setCurrentIndex(5);
    m.macroChange(5);
    // The list is put back from index 5 to 0, the macro still in the editor.
    EXPECT_EQ(m.macroBox->currentIndex(), 0);
    EXPECT_EQ(m.CurrentMacro, 0);
    EXPECT_FALSE(m.MacroErLab->text().isEmpty());
}

TEST_F(ConfigPagesTest, ToolChangeMacroFaultShowsItsTabAndLine) {
    ToolChangeMacros& t = *pages_->toolChange;
    showLines(*t.UnloadMacro, {"G0 Z50"});
    typeLines(*t.LoadMacro, {"G0 X0", "", "G1 Q1"});
    // Starts on tab 0 so the next check shows that the save itself turns to the Load tab that
    // holds the fault.
    t.tabs->setCurrentIndex(0);
    EXPECT_FALSE(t.SaveCurrentTCMacro());
    EXPECT_EQ(t.tabs->currentWidget(), t.LoadMacro);
    EXPECT_EQ(t.MacroErrLabel->text(), qtr("Line: ") + QStringLiteral("3 Unknown word"));
    typeLines(*t.LoadMacro, {"G0 X0", "M6"});
    EXPECT_TRUE(t.SaveCurrentTCMacro());
    std::vector<std::string> load;
    config_.macros().GetToolChangeLoad(load, 0);
    EXPECT_EQ(load, (std::vector<std::string>{"G0 X0", "M6"}));
    // The last host call logs the save of tool change macro 0.
    EXPECT_EQ(pagesHost_.calls.back(), "log 0");
}

TEST_F(ConfigPagesTest, SaveIsRefusedWhileAMacroIsUnsavedAndCancelDiscardsIt) {
    config_.macros().SaveMacroToFile({"M5"}, 0);
    pages_->macros->LoadMacroEditor();
    typeLines(*pages_->macros->MacroEdit, {"M3"});
    // true asks to save; an unsaved macro refuses it and the window turns to the macros page.
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(qtr("Macro has Changed, save first.")));
    EXPECT_EQ(window_->currentPage(), pgMacros);

    // With a modified tool change macro the same refusal names that macro and turns to its page.
    typeLines(*pages_->toolChange->LoadMacro, {"M6"});
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(qtr("Toolchange Macro has changed, save first.")));
    EXPECT_EQ(window_->currentPage(), pgToolChange);

    // false is the cancel path: both edits are dropped and the macro editor reloads "M5" from its
    // file.
    EXPECT_TRUE(window_->confirmClose(false));
    EXPECT_FALSE(pages_->macros->modified());
    EXPECT_FALSE(pages_->toolChange->modified());
    EXPECT_EQ(editorLines(*pages_->macros->MacroEdit), std::vector<std::string>{"M5"});
}

TEST_F(ConfigPagesTest, NewAndDeleteProfiles) {
    config_.WriteMachineData(0); // "Default", as the first save writes it
    window_->onShow();
    MachinePage& m = *pages_->machine;
    ASSERT_GE(m.machineBox->count(), 1);
    // The surrounding spaces are trimmed before the name is used.
    pagesHost_.typed = {QStringLiteral("  Shop  ")};
    m.newMachineClick();
    EXPECT_EQ(config_.snapshot()->CurrentMachine, "Shop");
    EXPECT_EQ(m.machineBox->currentText(), QStringLiteral("Shop"));
    EXPECT_TRUE(config_.MachineNameExists("Shop"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_.str() + "Sparvel.ini")))
        << "a new profile commits nothing of the other files";

    // "shop" is refused as existing although it differs from "Shop" only in case, so names are
    // compared without regard to case.
    pagesHost_.typed = {QStringLiteral("shop")};
    m.newMachineClick();
    EXPECT_TRUE(said(
        qtr("The machine \"%s\" exists").replace(QStringLiteral("%s"), QStringLiteral("shop"))));
    // nullopt is a cancelled prompt; nothing is added, so the list keeps Default and Shop.
    pagesHost_.typed = {std::nullopt};
    m.newMachineClick();
    EXPECT_EQ(m.machineBox->count(), 2);

    m.machineBox->setCurrentIndex(0);
    // Index 0 is Default, which is refused with a warning.
    m.deleteMachineClick();
    EXPECT_TRUE(said(qtr("Cannot delete the Default machine")));
    EXPECT_EQ(dialogs_.shown.back().icon, DialogService::Icon::Warning) << "a refusal warns";

    m.machineBox->setCurrentIndex(1);
    m.machineChange(1);
    // The queued Yes confirms the deletion; the current machine then moves to the remaining entry.
    dialogs_.answers = {QMessageBox::Yes};
    m.deleteMachineClick();
    EXPECT_TRUE(said(qtr("Are you sure you want to delete the machine \"%s\"?")
                         .replace(QStringLiteral("%s"), QStringLiteral("Shop"))));
    EXPECT_FALSE(config_.MachineNameExists("Shop"));
    EXPECT_EQ(m.machineBox->count(), 1);
    EXPECT_EQ(config_.snapshot()->CurrentMachine, m.machineBox->itemText(0).toStdString());
}

// Choosing a profile that holds a value the board cannot take says so, naming
// the profile and the key; the window shows the factory value in its place.
TEST_F(ConfigPagesTest, ChoosingAProfileTheBoardCannotTakeSaysWhy) {
    config_.WriteMachineData(0); // "Default", as the first save writes it
    // A second section in the machines file makes a second profile, "Bad", whose Y max velocity is
    // 0.
    IniFile(config_.machinesFile()).WriteString("Bad", "YMax Velocity", "0");
    MachinePage& m = *pages_->machine;
    m.fill();
    ASSERT_EQ(m.machineBox->count(), 2);

    m.machineBox->setCurrentIndex(1);
    m.machineChange(1);
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_EQ(dialogs_.shown.back().icon, DialogService::Icon::Warning);
    const QString text = dialogs_.texts().back();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Bad\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"YMax Velocity\""))) << text.toStdString();
    // Axis 1, Y, gets 3000 in place of the value the board cannot take.
    EXPECT_EQ(config_.snapshot()->Axis[1].MaxVelocity, 3000);

    // The dialog count before switching back to Default, which must add none.
    const size_t told = dialogs_.shown.size();
    m.machineBox->setCurrentIndex(0);
    m.machineChange(0);
    EXPECT_EQ(dialogs_.shown.size(), told) << "a profile the board can take says nothing";
}

TEST_F(ConfigPagesTest, ToolGridGatesRemovalAndSave) {
    ToolLibraryPage& t = *pages_->toolLibrary;
    // Rows 1 and 2 share slot 2, so the grid stays refused until that is resolved.
    t.setRows({{"1", "10", "6", "a", "mm", 0},
               {"2", "20", "3", "b", "mm", 0},
               {"2", "30", "2", "c", "mm", 0}});
    window_->selectPage(pgToolLibrary);
    EXPECT_FALSE(window_->selectPage(pgMachine));
    EXPECT_TRUE(said(qtr("Duplicate slots are not allowed")));
    // A click on another page's item is refused, and the tree keeps showing
    // the page that stays.
    window_->show();
    QTreeWidget* tree = window_->findChild<QTreeWidget*>(QStringLiteral("TVconfig"));
    QTreeWidgetItem* machine = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == pgMachine) {
            machine = *it;
        }
    }
    ASSERT_NE(machine, nullptr);
    const int staying = window_->currentPage();
    // A real click on the machine page's item in the tree, which must be refused like selectPage
    // was.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(machine).center());
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window_->currentPage(), staying);
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().front()->data(0, Qt::UserRole).toInt(), staying);
    EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toInt(), staying);
    window_->hide();
    // Save is refused by the same duplicate.
    EXPECT_FALSE(window_->confirmClose(true));
    dialogs_.shown.clear();
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    // Leaving the grid by Tab also reports the duplicate, once the earlier dialogs are cleared.
    QCoreApplication::sendEvent(t.ToolLib, &leaving);
    EXPECT_TRUE(said(qtr("Duplicate slots are not allowed"))) << "leaving the grid";

    // Setting slot 0 on rows 2 and 1 ends the duplicate, so the page change goes through.
    setCell(t.ToolLib, 2, 1, "0");
    setCell(t.ToolLib, 1, 1, "0"); // slot 0 may repeat
    EXPECT_TRUE(window_->selectPage(pgMachine));
    setCell(t.ToolLib, 1, 1, "2");
    setCell(t.ToolLib, 2, 1, "3");
    // Row 2's units cell set to "IN" saves as units 1.
    setCell(t.ToolLib, 2, 5, "IN");

    // Remove the middle row, then save: two tools in grid order.
    t.ToolLib->setCurrentCell(1, 1);
    dialogs_.answers = {QMessageBox::Yes};
    // Row 1, slot 2, is removed after a Yes; rows holding slots 1 and 3 stay.
    t.removeToolClick();
    EXPECT_EQ(t.ToolLib->rowCount(), 2);
    setCell(t.ToolLib, 0, 2, "12.5");
    window_->ConfirmBtClick();
    const auto s = config_.snapshot();
    // Entries follow grid order, 1 and 2; entry 3 is emptied to slot 0, no longer holding the
    // third row.
    EXPECT_EQ(s->ToolLibrary[1].Slot, 1);
    EXPECT_DOUBLE_EQ(s->ToolLibrary[1].length, 12.5);
    EXPECT_EQ(s->ToolLibrary[2].Slot, 3);
    EXPECT_EQ(s->ToolLibrary[2].units, 1);
    EXPECT_EQ(s->ToolLibrary[3].Slot, 0);
    window_->onShow();
    // Reloaded, the length shows three decimals: 12.5 becomes "12.500".
    EXPECT_EQ(t.ToolLib->item(0, 2)->text(), QStringLiteral("12.500"));

    // A cell that is not a number refuses the save and names the cell.
    setCell(t.ToolLib, 1, 3, "-");
    // The message counts rows from 1, so row index 1 is "Row 2", while column index 3 is named as
    // 3.
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(
        qtr("Row %1, column %2: \"%3\" is not a number").arg(2).arg(3).arg(QStringLiteral("-"))));
}

TEST_F(ConfigPagesTest, ToolActionsAndAMeasuredLengthFromAnotherThread) {
    ToolLibraryPage& t = *pages_->toolLibrary;
    t.setRows({{"4", "10", "6", "a", "mm", 0}, {"5", "20", "3", "b", "mm", 0}});
    // Mode 2 with tool 5 active and the cursor on the row of tool 4 enables loading and manual
    // load, but not measuring.
    config_.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    pagesHost_.tool = 5;
    t.ToolLib->setCurrentCell(0, 4);
    t.updateActions();
    EXPECT_TRUE(t.LoadTool->isEnabled());
    EXPECT_TRUE(t.ManualLoad->isEnabled());
    EXPECT_FALSE(t.MeasureTool->isEnabled());
    t.LoadToolExecute();
    t.ManualLoadExecute();
    // LoadToolExecute shows the MDI page and runs "T4M6"; ManualLoadExecute shows the tool macro
    // page and reports tool 4 loaded.
    EXPECT_EQ(pagesHost_.calls,
              (std::vector<std::string>{"MDI page", "T4M6", "tool macro", "loaded 4"}));

    // An unsaved edit in row 0 that the measured length must not overwrite.
    setCell(t.ToolLib, 0, 4, "edited comment");
    // The length arrives from a thread other than the GUI's; the thread has ended before the grid
    // is checked.
    std::thread measuring([&] { pages_->toolLengthChanged(5, 42.125); });
    measuring.join();
    // The update reaches the grid only through the event loop, so events are processed until row 1
    // shows it or 5000 ms pass.
    ASSERT_TRUE(test_support::eventuallyWithEvents(
        [&] { return t.ToolLib->item(1, 2)->text() == QStringLiteral("42.125"); }, 5000));
    EXPECT_EQ(t.ToolLib->item(0, 4)->text(), QStringLiteral("edited comment"));
}

// A parameter file that cannot be written refuses the save: the interpreter
// keeps the offsets its file holds, the grid what the operator typed.
TEST_F(ConfigPagesTest, AParameterFileThatCannotBeWrittenRefusesTheSave) {
    host_.parameters.values[workOffsetParameter(1, 0)] = 1.5;
    // The parameter table refuses to save, so onClose must fail before any restart.
    host_.parameters.saveFails = true;
    window_->onShow();
    setCell(pages_->coordSys->WCO, 1, 1, "3");
    EXPECT_FALSE(window_->onClose(true));
    EXPECT_NE(window_->lastSaveMessage().find("rs274ngc.var"), std::string::npos)
        << window_->lastSaveMessage();
    // The interpreter's value stays 1.5 and the grid keeps "3" for the operator to try again.
    EXPECT_EQ(host_.parameters.values[workOffsetParameter(1, 0)], 1.5);
    EXPECT_EQ(host_.restarts, 0);
    EXPECT_EQ(pages_->coordSys->WCO->item(1, 1)->text(), QStringLiteral("3"));
}

TEST_F(ConfigPagesTest, OffsetsGridIsSavedAndABadCellRefused) {
    ParameterTable& parameters = host_.parameters;
    // Row 0 of the grid is G92, row 1 G54 and row 2 G55; columns 1 to 3 are X, Y and Z.
    parameters.values[g92Parameter(0)] = 4;
    parameters.values[workOffsetParameter(1, 0)] = 1.23456;  // G54 X, shown as 1.235
    parameters.values[workOffsetParameter(1, 1)] = -7.00049; // G54 Y, shown as -7.000
    window_->onShow();
    QTableWidget* wco = pages_->coordSys->WCO;
    // Row labels pad the system's name before its number.
    EXPECT_EQ(wco->item(2, 0)->text(), QStringLiteral("G55      (2)"));
    EXPECT_EQ(wco->item(1, 1)->text(), QStringLiteral("1.235"));
    setCell(wco, 2, 3, "-2.5");   // G55 Z
    // An empty cell saves as 0.
    setCell(wco, 0, 1, "");       // G92 X empty gives 0
    // "-7.0000" equals what the grid shows for -7.00049, so it counts as not changed and the full
    // value is kept.
    setCell(wco, 1, 2, "-7.0000"); // G54 Y as its editor writes it back: not changed
    window_->ConfirmBtClick();
    EXPECT_EQ(parameters.saves, 1);
    EXPECT_EQ(parameters.saved[workOffsetParameter(2, 2)], -2.5);
    EXPECT_EQ(parameters.saved[g92Parameter(0)], 0);
    // What the operator did not type keeps every digit the grid does not show.
    EXPECT_EQ(parameters.saved[workOffsetParameter(1, 0)], 1.23456);
    EXPECT_EQ(parameters.saved[workOffsetParameter(1, 1)], -7.00049);
    window_->onShow();
    // "1-" is not a number, so the save is refused and the page stays on the offsets grid.
    setCell(wco, 3, 2, "1-");
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_EQ(window_->currentPage(), pgCoordinateSystems);
}

TEST_F(ConfigPagesTest, VelocityProfileEditsReachTheAxesOnSave) {
    TAxisProfile& v = *pages_->velocity;
    const double resolution = config_.snapshot()->Axis[0].resolution;
    ASSERT_GT(resolution, 0);
    // With the default resolution of 400 steps per mm this is 80000 / 400 * 60 = 12000.
    v.VelTrack->setValue(0); // the fastest for X
    EXPECT_DOUBLE_EQ(v.Velocity(), 80000 / resolution * 60);
    // The profile curve is drawn from four points, with one marker on it.
    EXPECT_EQ(v.profileSeries->count(), 4);
    EXPECT_EQ(v.markSeries->count(), 1);

    const double before = v.Acceleration();
    v.accel->setText(QStringLiteral("0"));
    emit v.accel->returnPressed();
    EXPECT_DOUBLE_EQ(v.Acceleration(), before) << "a zero acceleration is refused";
    // The field is put back to the value that stays, within its displayed precision.
    EXPECT_NEAR(v.accel->value(), before, 0.005);

    const double xVelocity = v.Velocity();
    // Radio button 1 of rgAxis chooses Y, so the next edit goes to Y's profile.
    window_->findChild<QGroupBox*>(QStringLiteral("rgAxis"))
        ->findChildren<QRadioButton*>()
        .at(1)
        ->click();
    EXPECT_EQ(pages_->CurrAxisProf, 1);
    v.vel->setText(QStringLiteral("2345.0"));
    emit v.vel->returnPressed();
    EXPECT_DOUBLE_EQ(v.Velocity(), 2345);
    window_->ConfirmBtClick();
    // X keeps the velocity set before the switch; only Y takes 2345.
    EXPECT_DOUBLE_EQ(config_.snapshot()->Axis[0].MaxVelocity, xVelocity);
    EXPECT_DOUBLE_EQ(config_.snapshot()->Axis[1].MaxVelocity, 2345);
}

TEST_F(ConfigPagesTest, CarriageMacroChoice) {
    CarriageMacros& c = *pages_->carriage;
    // 0 leaves the open macro at NONE; 150 shows as "M150" on the close button.
    c.load(0, 150);
    EXPECT_EQ(c.closeMacroButton->text(), QStringLiteral("M150"));
    EXPECT_EQ(c.openMacroButton->text(), QStringLiteral("NONE"));
    // Opens the selector for the close macro, which shows its current choice.
    c.BMacroSelectorClick(2);
    EXPECT_EQ(c.MacroSelector->currentText(), QStringLiteral("M150"));
    // Index 0 of the selector is NONE, which stores 0.
    c.MacroSelectorCloseUp(0);
    EXPECT_EQ(c.closeMacro, 0);
    EXPECT_EQ(c.closeMacroButton->text(), QStringLiteral("NONE"));
    c.BMacroSelectorClick(1);
    // Index 12 of the selector, chosen for the open macro, stores 111.
    c.MacroSelectorCloseUp(12);
    EXPECT_EQ(c.openMacro, 111);
    window_->ConfirmBtClick();
    // MacroSel1 holds the open macro and MacroSel2 the close one.
    EXPECT_EQ(config_.snapshot()->MacroSel1, 111);
    EXPECT_EQ(config_.snapshot()->MacroSel2, 0);
}

TEST_F(ConfigPagesTest, ALanguageSwitchRetranslatesTheWindowAndLosesNothingTyped) {
    // The placeholder pages the real ones replaced are gone by now.
    ASSERT_TRUE(test_support::showSettled(*window_));
    ASSERT_TRUE(test_support::postedEventsHandled());
    // A typed value that the retranslations must not reset before the save.
    window_->findChild<TPBNumEdit*>(QStringLiteral("GridStep"))->setText(QStringLiteral("12.5"));
    auto* language = window_->findChild<QComboBox*>(QStringLiteral("CBLang"));
    // Combo indices and the window title each must give; ending on 1 leaves the language that the
    // ini must hold.
    const std::pair<int, const char*> switches[] = {
        {0, "Configurazione"}, {2, "Konfiguration"}, {1, "Configuration"}};
    for (const auto& [index, title] : switches) {
        language->setCurrentIndex(index);
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_EQ(window_->windowTitle(), QString::fromUtf8(title));
    }
    QTest::mouseClick(window_->findChild<QPushButton*>(QStringLiteral("ConfirmBt")),
                      Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());
    // A real click on Save closes the window and writes Language and GridStep to Sparvel.ini.
    const std::string ini = fileText(folder_.path() / "Sparvel.ini");
    EXPECT_NE(ini.find("Language=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("GridStep=12.5"), std::string::npos) << ini;
}

TEST_F(ConfigPagesTest, EnterAppliesTheFieldAndNeverSavesTheWindow) {
    window_->show();
    QApplication::setActiveWindow(window_.get());
    auto* grid = window_->findChild<TPBNumEdit*>(QStringLiteral("GridStep"));
    grid->setFocus();
    grid->selectAll();
    // The comma is read as the decimal point: the field shows "7.50" and holds 7.5.
    QTest::keyClicks(grid, QStringLiteral("7,5"));
    QTest::keyClick(grid, Qt::Key_Return);
    // Enter only applies the field; the window stays open, no restart happens and the store keeps
    // its GridStep of 10.
    EXPECT_TRUE(window_->isVisible()) << "Enter closed the window";
    EXPECT_EQ(host_.restarts, 0) << "Enter saved the configuration";
    EXPECT_EQ(grid->text(), QStringLiteral("7.50"));
    EXPECT_DOUBLE_EQ(grid->value(), 7.5);
    EXPECT_DOUBLE_EQ(config_.snapshot()->GridStep, 10) << "nothing reached the store";
    window_->reject();
}

TEST_F(ConfigPagesTest, NoTextOfAnyPageIsCutAtTheDefaultSizeInItalianOrEnglish) {
    ASSERT_TRUE(test_support::showSettled(*window_));
    auto* language = window_->findChild<QComboBox*>(QStringLiteral("CBLang"));
    // Index 0 is Italian and 1 English; each language is checked on every page.
    for (const auto& [index, name] : {std::pair{0, "it"}, std::pair{1, "en"}}) {
        language->setCurrentIndex(index);
        for (int page = 0; page < kConfigPageCount; ++page) {
            ASSERT_TRUE(window_->selectPage(page));
            // Every tab of the page, nested ones included.
            const auto tabs = window_->pageWidget(page)->findChildren<QTabWidget*>();
            // The leading null entry checks the page as selectPage shows it, before any tab is
            // switched.
            std::vector<std::pair<QTabWidget*, int>> shown{{nullptr, 0}};
            for (QTabWidget* t : tabs) {
                for (int i = 0; i < t->count(); ++i) {
                    shown.emplace_back(t, i);
                }
            }
            for (const auto& [t, i] : shown) {
                if (t) {
                    // Each tab is shown in turn, so texts on hidden tabs are measured too.
                    t->setCurrentIndex(i);
                }
                const QStringList cut = test_support::clippedTextsOnceSettled(*window_);
                EXPECT_TRUE(cut.isEmpty()) << name << " page " << page << " tab " << i << ": "
                                           << cut.join(QStringLiteral(" | ")).toStdString();
            }
            // Tabs go back to their first so the screenshot shows each page as it opens.
            for (QTabWidget* t : tabs) {
                t->setCurrentIndex(0);
            }
            ASSERT_TRUE(test_support::postedEventsHandled());
            // The page number is padded to two digits, e.g. "it_page_03".
            screenshot(QLatin1String(name) + QStringLiteral("_page_") +
                       QString::number(page).rightJustified(2, QLatin1Char('0')));
        }
    }
    window_->reject();
}

} // namespace
} // namespace sparvel::config_pages_test
