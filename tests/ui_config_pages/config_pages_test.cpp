#include "ui/config_window/config_pages.h"

#include "config/configuration_store.h"
#include "config/settings/main_settings_file.h"
#include "platform/ini_file.h"
#include "platform/qt/catalogue_translator.h"
#include "tests/support/qt/clipped_texts.h"
#include "tests/support/qt/typed_refusal.h"
#include "tests/support/qt/wait.h"
#include "tests/support/temp_folder.h"
#include "tests/ui_config_window/host_double.h"
#include "tests/ui_config_window/memory_card.h"
#include "ui/config_window/axis_profile_editor.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/macro_pages.h"
#include "ui_base/kit/num_edit.h"
#include "ui/config_window/tool_pages.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/editor/gcode_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace sparvel {
namespace {

struct NoBoard final : BoardConfigPort {
    BoardStore storeIfDifferent(bool) override { return BoardStore::NotConnected; }
    BoardInputs readInputs() override { return {}; }
};
struct NoUsb final : UsbPidPort {
    bool connected() override { return false; }
    uint32_t MVGetUSBPID() override { return 0; }
    std::string serialNumber() override { return {}; }
    bool MVUpdatePID(uint16_t) override { return false; }
};

// The interpreter's check stands in as: a line holding "Q" is wrong there.
class PagesHost final : public ConfigPagesHost {
public:
    explicit PagesHost(InterpreterParameters& parameters) : parameters_(parameters) {}
    int origin = 1;
    int32_t tool = 0;
    ToolActionState readiness{0, true, true, true, true, 0, 0, false};
    std::vector<std::string> calls;
    std::deque<std::optional<QString>> typed;

    std::string InterpretMacroLine(std::string_view line, int32_t& xpos) override {
        const auto at = line.find('Q');
        if (at == std::string_view::npos) {
            return {};
        }
        xpos = static_cast<int32_t>(at);
        return "Unknown word";
    }
    std::string InterpretMacroLines(const std::vector<std::string>& lines, int32_t& linenum,
                                    int32_t& xpos) override {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (std::string e = InterpretMacroLine(lines[i], xpos); !e.empty()) {
                linenum = static_cast<int32_t>(i);
                return e;
            }
        }
        linenum = static_cast<int32_t>(lines.size());
        return {};
    }
    int GetOriginIndex() override { return origin; }
    WorkOffsets workOffsets() override { return readWorkOffsets(parameters_); }
    int32_t activeTool() override { return tool; }
    ToolActionState machineReadiness() override { return readiness; }
    void showMdiPage() override { calls.push_back("MDI page"); }
    void runMdiLine(const std::string& line) override { calls.push_back(line); }
    void showToolMeasuring(bool measuring) override {
        calls.push_back(measuring ? "measuring" : "tool macro");
    }
    void manualToolLoaded(int32_t t) override { calls.push_back("loaded " + std::to_string(t)); }
    void showProgramCaption() override { calls.push_back("caption"); }
    void LogSaveToolMacro(int32_t t) override { calls.push_back("log " + std::to_string(t)); }
    void showCustomButtons() override { calls.push_back("custom buttons"); }
    std::optional<QString> askText(const QString&, const QString&) override {
        auto answer = typed.empty() ? std::nullopt : typed.front();
        if (!typed.empty()) {
            typed.pop_front();
        }
        return answer;
    }

private:
    InterpreterParameters& parameters_;
};

class ConfigPagesTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_{"config-pages"};
    ConfigurationStore config_{folder_.str()};
    RegistryUnit registry_{folder_.str(), config_};
    RecordingHost host_;
    NoBoard board_;
    NoUsb usb_;
    MemoryCard card_;
    ScriptedDialogService dialogs_;
    PagesHost pagesHost_{host_.parameters};
    std::unique_ptr<ConfigWindow> window_;
    ConfigPages* pages_ = nullptr;

    void SetUp() override {
        host_.toolFile = config_.toolFile();
        window_ = std::make_unique<ConfigWindow>(
            ConfigWindowServices{config_, registry_, host_, host_, host_, host_, host_,
                                 board_, usb_, card_, dialogs_});
        pages_ = installConfigPages(*window_, config_, dialogs_, pagesHost_);
        window_->onShow();
    }

    void screenshot(const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(dir);
        window_->grab().save(dir + "/config_pages_" + name + ".png");
    }
    void setCell(QTableWidget* grid, int row, int column, const QString& text) {
        if (!grid->item(row, column)) {
            grid->setItem(row, column, new QTableWidgetItem);
        }
        grid->item(row, column)->setText(text);
    }
    // The operator's typing: the editor is modified afterwards.
    static void typeLines(GCodeEditor& editor, const std::vector<std::string>& lines) {
        QString text;
        for (const std::string& line : lines) {
            text += QString::fromStdString(line) + QLatin1Char('\n');
        }
        editor.selectAll();
        editor.replaceSelectedText(text);
    }
    bool said(const QString& text) const { return dialogs_.texts().contains(text); }
};

TEST_F(ConfigPagesTest, EachPageIsPhotographed) {
    config_.macros().SaveMacroToFile({"G0 X0 Y0", "G1 Z-1 F300", "M5"}, 0);
    config_.edit([](ConfigSnapshot& s) {
        s.ToolLibrary[1] = {1, 1, 25.4, 6, "End mill 6", 0};
        s.ToolLibrary[2] = {2, 2, 31.25, 3, "Drill 3", 1};
    });
    host_.parameters.values[workOffsetParameter(2, 0)] = 10;
    host_.parameters.values[workOffsetParameter(2, 1)] = 20;
    host_.parameters.values[workOffsetParameter(2, 2)] = -5;
    config_.SaveToolFile();
    pagesHost_.origin = 2;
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
    ASSERT_TRUE(test_support::postedEventsHandled());
    screenshot("velocity_profile");
    // The active system's name is on red.
    EXPECT_EQ(pages_->coordSys->WCO->item(2, 0)->background().color(), QColor(Qt::red));
    EXPECT_EQ(pages_->coordSys->WCO->item(1, 0)->background().style(), Qt::NoBrush);
    window_->hide();
}

TEST_F(ConfigPagesTest, AFaultyMacroLineIsShownWithTheCaretOnItAndNothingSaved) {
    MacrosPage& m = *pages_->macros;
    typeLines(*m.MacroEdit, {"G0 X0", "", "G1 Q5 X2"});
    EXPECT_FALSE(m.SaveMacro());
    EXPECT_EQ(m.MacroErLab->text(), qtr("Line: ") + QStringLiteral("3 Unknown word"));
    int line = -1, column = -1;
    m.MacroEdit->getCursorPosition(&line, &column);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 3);
    std::vector<std::string> saved;
    config_.macros().ReadMacroFromFile(saved, 0);
    EXPECT_TRUE(saved.empty());

    typeLines(*m.MacroEdit, {"G0 X0", "M5"});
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
    dialogs_.answers = {QMessageBox::Yes};
    m.macroBox->setCurrentIndex(5);
    m.macroChange(5);
    EXPECT_EQ(m.macroBox->currentIndex(), 0);
    EXPECT_EQ(m.CurrentMacro, 0);
    EXPECT_FALSE(m.MacroErLab->text().isEmpty());
}

TEST_F(ConfigPagesTest, ToolChangeMacroFaultShowsItsTabAndLine) {
    ToolChangeMacros& t = *pages_->toolChange;
    showLines(*t.UnloadMacro, {"G0 Z50"});
    typeLines(*t.LoadMacro, {"G0 X0", "", "G1 Q1"});
    t.tabs->setCurrentIndex(0);
    EXPECT_FALSE(t.SaveCurrentTCMacro());
    EXPECT_EQ(t.tabs->currentWidget(), t.LoadMacro);
    EXPECT_EQ(t.MacroErrLabel->text(), qtr("Line: ") + QStringLiteral("3 Unknown word"));
    typeLines(*t.LoadMacro, {"G0 X0", "M6"});
    EXPECT_TRUE(t.SaveCurrentTCMacro());
    std::vector<std::string> load;
    config_.macros().GetToolChangeLoad(load, 0);
    EXPECT_EQ(load, (std::vector<std::string>{"G0 X0", "M6"}));
    EXPECT_EQ(pagesHost_.calls.back(), "log 0");
}

TEST_F(ConfigPagesTest, SaveIsRefusedWhileAMacroIsUnsavedAndCancelDiscardsIt) {
    config_.macros().SaveMacroToFile({"M5"}, 0);
    pages_->macros->LoadMacroEditor();
    typeLines(*pages_->macros->MacroEdit, {"M3"});
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(qtr("Macro has Changed, save first.")));
    EXPECT_EQ(window_->currentPage(), pgMacros);

    typeLines(*pages_->toolChange->LoadMacro, {"M6"});
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(qtr("Toolchange Macro has changed, save first.")));
    EXPECT_EQ(window_->currentPage(), pgToolChange);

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
    pagesHost_.typed = {QStringLiteral("  Shop  ")};
    m.newMachineClick();
    EXPECT_EQ(config_.snapshot()->CurrentMachine, "Shop");
    EXPECT_EQ(m.machineBox->currentText(), QStringLiteral("Shop"));
    EXPECT_TRUE(config_.MachineNameExists("Shop"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_.str() + "Sparvel.ini")))
        << "a new profile commits nothing of the other files";

    pagesHost_.typed = {QStringLiteral("shop")};
    m.newMachineClick();
    EXPECT_TRUE(said(
        qtr("The machine \"%s\" exists").replace(QStringLiteral("%s"), QStringLiteral("shop"))));
    pagesHost_.typed = {std::nullopt};
    m.newMachineClick();
    EXPECT_EQ(m.machineBox->count(), 2);

    m.machineBox->setCurrentIndex(0);
    m.deleteMachineClick();
    EXPECT_TRUE(said(qtr("Cannot delete the Default machine")));
    EXPECT_EQ(dialogs_.shown.back().icon, DialogService::Icon::Warning) << "a refusal warns";

    m.machineBox->setCurrentIndex(1);
    m.machineChange(1);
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
    EXPECT_EQ(config_.snapshot()->Axis[1].MaxVelocity, 3000);

    const size_t told = dialogs_.shown.size();
    m.machineBox->setCurrentIndex(0);
    m.machineChange(0);
    EXPECT_EQ(dialogs_.shown.size(), told) << "a profile the board can take says nothing";
}

TEST_F(ConfigPagesTest, ToolGridGatesRemovalAndSave) {
    ToolLibraryPage& t = *pages_->toolLibrary;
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
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(machine).center());
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(window_->currentPage(), staying);
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(tree->selectedItems().front()->data(0, Qt::UserRole).toInt(), staying);
    EXPECT_EQ(tree->currentItem()->data(0, Qt::UserRole).toInt(), staying);
    window_->hide();
    EXPECT_FALSE(window_->confirmClose(true));
    dialogs_.shown.clear();
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(t.ToolLib, &leaving);
    EXPECT_TRUE(said(qtr("Duplicate slots are not allowed"))) << "leaving the grid";

    setCell(t.ToolLib, 2, 1, "0");
    setCell(t.ToolLib, 1, 1, "0"); // slot 0 may repeat
    EXPECT_TRUE(window_->selectPage(pgMachine));
    setCell(t.ToolLib, 1, 1, "2");
    setCell(t.ToolLib, 2, 1, "3");
    setCell(t.ToolLib, 2, 5, "IN");

    // Remove the middle row, then save: two tools in grid order.
    t.ToolLib->setCurrentCell(1, 1);
    dialogs_.answers = {QMessageBox::Yes};
    t.removeToolClick();
    EXPECT_EQ(t.ToolLib->rowCount(), 2);
    setCell(t.ToolLib, 0, 2, "12.5");
    window_->ConfirmBtClick();
    const auto s = config_.snapshot();
    EXPECT_EQ(s->ToolLibrary[1].Slot, 1);
    EXPECT_DOUBLE_EQ(s->ToolLibrary[1].length, 12.5);
    EXPECT_EQ(s->ToolLibrary[2].Slot, 3);
    EXPECT_EQ(s->ToolLibrary[2].units, 1);
    EXPECT_EQ(s->ToolLibrary[3].Slot, 0);
    window_->onShow();
    EXPECT_EQ(t.ToolLib->item(0, 2)->text(), QStringLiteral("12.500"));

    // A cell that is not a number refuses the save and names the cell.
    setCell(t.ToolLib, 1, 3, "-");
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_TRUE(said(
        qtr("Row %1, column %2: \"%3\" is not a number").arg(2).arg(3).arg(QStringLiteral("-"))));
}

TEST_F(ConfigPagesTest, ToolActionsAndAMeasuredLengthFromAnotherThread) {
    ToolLibraryPage& t = *pages_->toolLibrary;
    t.setRows({{"4", "10", "6", "a", "mm", 0}, {"5", "20", "3", "b", "mm", 0}});
    config_.edit([](ConfigSnapshot& s) { s.toolChangeMode = 2; });
    pagesHost_.tool = 5;
    t.ToolLib->setCurrentCell(0, 4);
    t.updateActions();
    EXPECT_TRUE(t.LoadTool->isEnabled());
    EXPECT_TRUE(t.ManualLoad->isEnabled());
    EXPECT_FALSE(t.MeasureTool->isEnabled());
    t.LoadToolExecute();
    t.ManualLoadExecute();
    EXPECT_EQ(pagesHost_.calls,
              (std::vector<std::string>{"MDI page", "T4M6", "tool macro", "loaded 4"}));

    setCell(t.ToolLib, 0, 4, "edited comment");
    std::thread measuring([&] { pages_->toolLengthChanged(5, 42.125); });
    measuring.join();
    ASSERT_TRUE(test_support::eventuallyWithEvents(
        [&] { return t.ToolLib->item(1, 2)->text() == QStringLiteral("42.125"); }, 5000));
    EXPECT_EQ(t.ToolLib->item(0, 4)->text(), QStringLiteral("edited comment"));
}

// A parameter file that cannot be written refuses the save: the interpreter
// keeps the offsets its file holds, the grid what the operator typed.
TEST_F(ConfigPagesTest, AParameterFileThatCannotBeWrittenRefusesTheSave) {
    host_.parameters.values[workOffsetParameter(1, 0)] = 1.5;
    host_.parameters.saveFails = true;
    window_->onShow();
    setCell(pages_->coordSys->WCO, 1, 1, "3");
    EXPECT_FALSE(window_->onClose(true));
    EXPECT_NE(window_->lastSaveMessage().find("rs274ngc.var"), std::string::npos)
        << window_->lastSaveMessage();
    EXPECT_EQ(host_.parameters.values[workOffsetParameter(1, 0)], 1.5);
    EXPECT_EQ(host_.restarts, 0);
    EXPECT_EQ(pages_->coordSys->WCO->item(1, 1)->text(), QStringLiteral("3"));
}

TEST_F(ConfigPagesTest, OffsetsGridIsSavedAndABadCellRefused) {
    ParameterTable& parameters = host_.parameters;
    parameters.values[g92Parameter(0)] = 4;
    parameters.values[workOffsetParameter(1, 0)] = 1.23456;  // G54 X, shown as 1.235
    parameters.values[workOffsetParameter(1, 1)] = -7.00049; // G54 Y, shown as -7.000
    window_->onShow();
    QTableWidget* wco = pages_->coordSys->WCO;
    EXPECT_EQ(wco->item(2, 0)->text(), QStringLiteral("G55      (2)"));
    EXPECT_EQ(wco->item(1, 1)->text(), QStringLiteral("1.235"));
    setCell(wco, 2, 3, "-2.5");   // G55 Z
    setCell(wco, 0, 1, "");       // G92 X empty gives 0
    setCell(wco, 1, 2, "-7.0000"); // G54 Y as its editor writes it back: not changed
    window_->ConfirmBtClick();
    EXPECT_EQ(parameters.saves, 1);
    EXPECT_EQ(parameters.saved[workOffsetParameter(2, 2)], -2.5);
    EXPECT_EQ(parameters.saved[g92Parameter(0)], 0);
    // What the operator did not type keeps every digit the grid does not show.
    EXPECT_EQ(parameters.saved[workOffsetParameter(1, 0)], 1.23456);
    EXPECT_EQ(parameters.saved[workOffsetParameter(1, 1)], -7.00049);
    window_->onShow();
    setCell(wco, 3, 2, "1-");
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_EQ(window_->currentPage(), pgCoordinateSystems);
}

TEST_F(ConfigPagesTest, VelocityProfileEditsReachTheAxesOnSave) {
    TAxisProfile& v = *pages_->velocity;
    const double resolution = config_.snapshot()->Axis[0].resolution;
    ASSERT_GT(resolution, 0);
    v.VelTrack->setValue(0); // the fastest for X
    EXPECT_DOUBLE_EQ(v.Velocity(), 80000 / resolution * 60);
    EXPECT_EQ(v.profileSeries->count(), 4);
    EXPECT_EQ(v.markSeries->count(), 1);

    const double before = v.Acceleration();
    v.accel->setText(QStringLiteral("0"));
    emit v.accel->returnPressed();
    EXPECT_DOUBLE_EQ(v.Acceleration(), before) << "a zero acceleration is refused";
    EXPECT_NEAR(v.accel->value(), before, 0.005);

    const double xVelocity = v.Velocity();
    window_->findChild<QGroupBox*>(QStringLiteral("rgAxis"))
        ->findChildren<QRadioButton*>()
        .at(1)
        ->click();
    EXPECT_EQ(pages_->CurrAxisProf, 1);
    v.vel->setText(QStringLiteral("2345.0"));
    emit v.vel->returnPressed();
    EXPECT_DOUBLE_EQ(v.Velocity(), 2345);
    window_->ConfirmBtClick();
    EXPECT_DOUBLE_EQ(config_.snapshot()->Axis[0].MaxVelocity, xVelocity);
    EXPECT_DOUBLE_EQ(config_.snapshot()->Axis[1].MaxVelocity, 2345);
}

TEST_F(ConfigPagesTest, CarriageMacroChoice) {
    CarriageMacros& c = *pages_->carriage;
    c.load(0, 150);
    EXPECT_EQ(c.closeMacroButton->text(), QStringLiteral("M150"));
    EXPECT_EQ(c.openMacroButton->text(), QStringLiteral("NONE"));
    c.BMacroSelectorClick(2);
    EXPECT_EQ(c.MacroSelector->currentText(), QStringLiteral("M150"));
    c.MacroSelectorCloseUp(0);
    EXPECT_EQ(c.closeMacro, 0);
    EXPECT_EQ(c.closeMacroButton->text(), QStringLiteral("NONE"));
    c.BMacroSelectorClick(1);
    c.MacroSelectorCloseUp(12);
    EXPECT_EQ(c.openMacro, 111);
    window_->ConfirmBtClick();
    EXPECT_EQ(config_.snapshot()->MacroSel1, 111);
    EXPECT_EQ(config_.snapshot()->MacroSel2, 0);
}

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ConfigPagesTest, ALanguageSwitchRetranslatesTheWindowAndLosesNothingTyped) {
    // The placeholder pages the real ones replaced are gone by now.
    ASSERT_TRUE(test_support::showSettled(*window_));
    ASSERT_TRUE(test_support::postedEventsHandled());
    window_->findChild<TPBNumEdit*>(QStringLiteral("GridStep"))->setText(QStringLiteral("12.5"));
    auto* language = window_->findChild<QComboBox*>(QStringLiteral("CBLang"));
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
    QTest::keyClicks(grid, QStringLiteral("7,5"));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(window_->isVisible()) << "Enter closed the window";
    EXPECT_EQ(host_.restarts, 0) << "Enter saved the configuration";
    EXPECT_EQ(grid->text(), QStringLiteral("7.50"));
    EXPECT_DOUBLE_EQ(grid->value(), 7.5);
    EXPECT_DOUBLE_EQ(config_.snapshot()->GridStep, 10) << "nothing reached the store";
    window_->reject();
}

// Opens the editor of a grid cell and types `text` as the operator does: the
// editor opens with its text selected and the caret at the end, and the first
// key replaces the selection. The editor stays open; none when it did not open.
QLineEdit* typeIntoOpenCell(QTableWidget* grid, int row, int column, const QString& text) {
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // The open editor; the one closed before may still wait to be deleted.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) {
        if (e->isVisible()) {
            editor = e;
        }
    }
    if (editor != nullptr) {
        editor->selectAll(); // as opening it does when it gets the focus
        QTest::keyClicks(editor, text);
    }
    return editor;
}

// The same, and Enter closes the editor.
void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
    QLineEdit* editor = typeIntoOpenCell(grid, row, column, text);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the text once the key is handled and the editor gone.
    ASSERT_TRUE(test_support::postedEventsHandled());
}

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

} // namespace
} // namespace sparvel
namespace sparvel {
namespace {

// The velocity tab of the axis page, shown and active, as the operator opens it.
TAxisProfile& showVelocityTab(ConfigWindow& window, ConfigPages& pages) {
    window.show();
    QApplication::setActiveWindow(&window);
    window.selectPage(pgAxis);
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("AxisPage"));
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->widget(i)->isAncestorOf(pages.velocity)) {
            tabs->setCurrentIndex(i);
        }
    }
    return *pages.velocity;
}

void typeInto(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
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

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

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

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

TEST_F(ConfigPagesTest, NoTextOfAnyPageIsCutAtTheDefaultSizeInItalianOrEnglish) {
    ASSERT_TRUE(test_support::showSettled(*window_));
    auto* language = window_->findChild<QComboBox*>(QStringLiteral("CBLang"));
    for (const auto& [index, name] : {std::pair{0, "it"}, std::pair{1, "en"}}) {
        language->setCurrentIndex(index);
        for (int page = 0; page < kConfigPageCount; ++page) {
            ASSERT_TRUE(window_->selectPage(page));
            // Every tab of the page, nested ones included.
            const auto tabs = window_->pageWidget(page)->findChildren<QTabWidget*>();
            std::vector<std::pair<QTabWidget*, int>> shown{{nullptr, 0}};
            for (QTabWidget* t : tabs) {
                for (int i = 0; i < t->count(); ++i) {
                    shown.emplace_back(t, i);
                }
            }
            for (const auto& [t, i] : shown) {
                if (t) {
                    t->setCurrentIndex(i);
                }
                const QStringList cut = test_support::clippedTextsOnceSettled(*window_);
                EXPECT_TRUE(cut.isEmpty()) << name << " page " << page << " tab " << i << ": "
                                           << cut.join(QStringLiteral(" | ")).toStdString();
            }
            for (QTabWidget* t : tabs) {
                t->setCurrentIndex(0);
            }
            ASSERT_TRUE(test_support::postedEventsHandled());
            screenshot(QLatin1String(name) + QStringLiteral("_page_") +
                       QString::number(page).rightJustified(2, QLatin1Char('0')));
        }
    }
    window_->reject();
}

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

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
} // namespace sparvel
