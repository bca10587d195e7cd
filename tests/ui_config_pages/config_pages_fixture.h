#pragma once
// The configuration window with its real pages on a program folder of the
// test's own, no board and no USB: what the pages' tests share.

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

namespace sparvel::config_pages_test {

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

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens the editor of a grid cell and types `text` as the operator does: the
// editor opens with its text selected and the caret at the end, and the first
// key replaces the selection. The editor stays open; none when it did not open.
inline QLineEdit* typeIntoOpenCell(QTableWidget* grid, int row, int column, const QString& text) {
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
inline void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
    QLineEdit* editor = typeIntoOpenCell(grid, row, column, text);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    // The cell takes the text once the key is handled and the editor gone.
    ASSERT_TRUE(test_support::postedEventsHandled());
}

// The velocity tab of the axis page, shown and active, as the operator opens it.
inline TAxisProfile& showVelocityTab(ConfigWindow& window, ConfigPages& pages) {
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

inline void typeInto(QLineEdit& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

} // namespace sparvel::config_pages_test
