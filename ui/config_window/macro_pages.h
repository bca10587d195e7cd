#pragma once
// The page "Machine" (profiles), the page "Macros" (user macros M100..M199),
// the tool-change macro editors of the tab "Automatic" and the carriage macro
// choices of the tab "Sensor". The macro editors are the program editor's
// QScintilla widget; the line checks are the interpreter's, through the host.

#include "config/config_snapshot.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace sparvel {

class ConfigPagesHost;
class DialogService;
class GCodeEditor;
class ConfigurationStore;

class MachinePage final : public QWidget {
    Q_OBJECT
public:
    // `windowValues`: the settings as the window holds them now.
    MachinePage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                std::function<ConfigSnapshot()> windowValues, std::function<void()> reloadWindow,
                QWidget* parent = nullptr);

    // The profile list, the current one selected.
    void fill();
    void newMachineClick(); // "New"
    void deleteMachineClick(); // "Delete"
    void machineChange(int index);
    void retranslate();

    QComboBox* machineBox = nullptr;
    QPushButton* newMachineButton = nullptr;
    QPushButton* deleteMachineButton = nullptr;
    QPushButton* customButtonsButton = nullptr;

private:
    ConfigurationStore& config_;
    ConfigPagesHost& host_;
    DialogService& dialogs_;
    std::function<ConfigSnapshot()> windowValues_;
    std::function<void()> reloadWindow_;
};

// The lines of an editor and back.
std::vector<std::string> editorLines(const GCodeEditor& editor);
void showLines(GCodeEditor& editor, const std::vector<std::string>& lines);

class MacrosPage final : public QWidget {
    Q_OBJECT
public:
    MacrosPage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
               QWidget* parent = nullptr);

    void FillMacroCB();
    void macroChange(int index);
    void LoadMacroEditor();
    bool CheckMacro();
    bool SaveMacro();
    bool CheckMacroChanged();
    bool modified() const;
    void retranslate();

    QComboBox* macroBox = nullptr;
    GCodeEditor* MacroEdit = nullptr;
    QLabel* MacroErLab = nullptr;
    QPushButton* saveMacroButton = nullptr;
    int CurrentMacro = 0;

private:
    ConfigurationStore& config_;
    ConfigPagesHost& host_;
    DialogService& dialogs_;
};

class ToolChangeMacros final : public QWidget {
    Q_OBJECT
public:
    ToolChangeMacros(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                     QWidget* parent = nullptr);

    void FillToolID();
    void toolIdChange(int index);
    void ReadToolChangeMacro(int index);
    bool CheckToolMacro();
    bool SaveCurrentTCMacro();
    bool CheckTMacroChanged();
    bool modified() const;
    void retranslate();

    QComboBox* toolIdBox = nullptr;
    QTabWidget* tabs = nullptr;
    GCodeEditor* UnloadMacro = nullptr;
    GCodeEditor* LoadMacro = nullptr;
    QLabel* MacroErrLabel = nullptr;
    QPushButton* SaveToolMacro = nullptr;
    int CurrentTCMacro = 0;

private:
    ConfigurationStore& config_;
    ConfigPagesHost& host_;
    DialogService& dialogs_;
};

// The carriage macros of the tab "Sensor": "use macro" [M1xx] "to open
// carriage", and "to close carriage".
class CarriageMacros final : public QWidget {
    Q_OBJECT
public:
    explicit CarriageMacros(QWidget* parent = nullptr);

    void load(int32_t toOpen, int32_t toClose);
    void BMacroSelectorClick(int button);
    void MacroSelectorCloseUp(int index);
    void retranslate();

    int32_t openMacro = 0;
    int32_t closeMacro = 0;
    int PushedButton = 0;
    QPushButton* openMacroButton = nullptr;
    QPushButton* closeMacroButton = nullptr;
    QComboBox* MacroSelector = nullptr;

private:
    void showCaptions();
    std::vector<QLabel*> labels_;
};

} // namespace sparvel
