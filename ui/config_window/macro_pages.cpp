/*
 * Builds the machine-profile page, the user-macro page, the tool-change macro pane and the
 * carriage macro selector. Each macro page keeps the index of the macro it loaded (CurrentMacro,
 * CurrentTCMacro) apart from its list: when the operator picks another entry, an edited text must
 * first be saved or dropped through mayLeaveEditedMacro, the list goes back to the loaded index
 * when the save fails, and only then is the new macro read. A save checks the text with the host's
 * interpreter check, shows a fault in the red label with the caret on it, and writes through the
 * store's macros; an IniWriteError becomes a warning and the editor stays modified. Lists are
 * rebuilt under a QSignalBlocker, so filling them emits no signals.
 */
#include "ui/config_window/macro_pages.h"

#include "config/configuration_store.h"
#include "platform/ini_file.h"
#include "platform/qt/catalogue_translator.h"
#include "ui/config_window/config_pages_host.h"
#include "ui/config_window/macro_check.h"
#include "ui/config_window/page_layout.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/editor/gcode_editor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace sparvel {

namespace {

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* errorLabel(const char* name) {
    auto* l = new QLabel;
    // retranslate and the window find widgets by these object names, so a name changed here must
    // change there too.
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: red"));
    return l;
}

void addItems(QComboBox* box, const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        box->addItem(qstr(item));
    }
}

// The caret on the faulty place and the editor in front.
void showFault(GCodeEditor& editor, int line, int column) {
    editor.setCursorPosition(line, column);
    editor.setFocus(Qt::OtherFocusReason);
}

// A write that failed leaves the editor modified, and says so.
template <class Write> bool written(DialogService& dialogs, Write&& write) {
    // Only IniWriteError is caught; any other exception from `write` passes on to the caller.
    try {
        write();
        return true;
    } catch (const IniWriteError& e) {
        dialogs.warning(qtr("Macro"), qstr(e.what()));
        return false;
    }
}

// CheckMacroChanged: may the edited text be left? On Yes it is saved first;
// a save that fails keeps it, with the list back on it.
bool mayLeaveEditedMacro(DialogService& dialogs, bool modified, const std::function<bool()>& save,
                         const std::function<void()>& backToEdited) {
    // An unedited text may be left at once; answering No also allows leaving, and the caller then
    // loads the other macro over the edits.
    if (!modified) {
        return true;
    }
    if (!dialogs.askYesNo(DialogService::Icon::Warning, qtr("Macro changed"),
                          qtr("Macro has changed. Do you want to save it?"))) {
        return true;
    }
    if (save()) {
        return true;
    }
    // The save refused the text or failed to write it: the list is put back on the macro still in
    // the editor, and the move is refused.
    backToEdited();
    return false;
}

} // namespace

std::vector<std::string> editorLines(const GCodeEditor& editor) {
    std::vector<std::string> lines = editor.programLines();
    // The empty line after the last line end is no line of the macro.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

void showLines(GCodeEditor& editor, const std::vector<std::string>& lines) {
    std::string text;
    // Lines are joined without a final line end, so reading the editor back with editorLines gives
    // the same lines as long as the last one is not empty.
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size()) {
            text += '\n';
        }
    }
    editor.loadText(qstr(text));
}

// --- machine profiles ------------------------------------------------------------

MachinePage::MachinePage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                         std::function<ConfigSnapshot()> windowValues,
                         std::function<void()> reloadWindow, QWidget* parent)
    : QWidget(parent), config_(config), host_(host), dialogs_(dialogs),
      windowValues_(std::move(windowValues)), reloadWindow_(std::move(reloadWindow)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle("MachineTitle"));
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel;
    // retranslate finds this label, and the title, by these object names.
    caption->setObjectName(QStringLiteral("MachineCaption"));
    row->addWidget(caption);
    machineBox = new QComboBox;
    machineBox->setObjectName(QStringLiteral("CBMach"));
    machineBox->setMinimumWidth(200);
    row->addWidget(machineBox);
    newMachineButton = new QPushButton;
    newMachineButton->setObjectName(QStringLiteral("Button3"));
    deleteMachineButton = new QPushButton;
    deleteMachineButton->setObjectName(QStringLiteral("Button4"));
    row->addWidget(newMachineButton);
    row->addWidget(deleteMachineButton);
    row->addStretch();
    layout->addLayout(row);
    customButtonsButton = new QPushButton;
    customButtonsButton->setObjectName(QStringLiteral("btCustomBt"));
    auto* custom = new QHBoxLayout;
    custom->addWidget(customButtonsButton);
    custom->addStretch();
    layout->addLayout(custom);
    layout->addStretch();

    connect(newMachineButton, &QPushButton::clicked, this, &MachinePage::newMachineClick);
    connect(deleteMachineButton, &QPushButton::clicked, this, &MachinePage::deleteMachineClick);
    // activated comes only from the operator's choice, so the filling in fill and the index
    // changes made by code here do not call machineChange.
    connect(machineBox, &QComboBox::activated, this, &MachinePage::machineChange);
    connect(customButtonsButton, &QPushButton::clicked, this,
            [this] { host_.showCustomButtons(); });
    // Called after every widget exists, because retranslate sets the text of each of them.
    retranslate();
}

void MachinePage::fill() {
    const MachineList list = config_.FillMachines();
    const QSignalBlocker block(machineBox);
    machineBox->clear();
    addItems(machineBox, list.names);
    // `list.selected` is the store's current profile, chosen without calling machineChange.
    machineBox->setCurrentIndex(list.selected);
}

void MachinePage::newMachineClick() {
    const std::optional<QString> typed =
        host_.askText(qtr("New machine"), qtr("Insert machine name:"));
    if (!typed) {
        return;
    }
    std::string name;
    NewMachineOutcome outcome = NewMachineOutcome::EmptyName;
    // The outcome starts as EmptyName, so an empty name ends the flow below without any message.
    const bool ok = written(dialogs_, [&] {
        outcome = CreateMachineProfile(config_, typed->toStdString(), windowValues_(),
                                       host_.activeTool(), &name);
    });
    if (!ok) {
        return;
    }
    if (outcome == NewMachineOutcome::Exists) {
        dialogs_.information(
            qtr("New machine"),
            qtr("The machine \"%s\" exists").replace(QStringLiteral("%s"), qstr(name)));
        return;
    }
    // The store has already made the new profile current, so the list only needs the item added
    // and selected.
    if (outcome == NewMachineOutcome::Created) {
        const QSignalBlocker block(machineBox);
        machineBox->addItem(qstr(name));
        machineBox->setCurrentIndex(machineBox->count() - 1);
        host_.showProgramCaption();
    }
}

void MachinePage::deleteMachineClick() {
    // Index 0 is the Default profile, and -1 means an empty list; neither may be deleted.
    if (machineBox->currentIndex() <= 0) {
        dialogs_.warning(qtr("Delete machine"), qtr("Cannot delete the Default machine"));
        return;
    }
    // The name comes from the store's current profile, which machineChange keeps equal to the
    // selected entry.
    const std::string current = config_.snapshot()->CurrentMachine;
    const QString text = qtr("Are you sure you want to delete the machine \"%s\"?")
                             .replace(QStringLiteral("%s"), qstr(current));
    if (dialogs_.question(DialogService::Icon::Question, qtr("Delete machine"), text,
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return;
    }
    if (!written(dialogs_, [&] { config_.DeleteMachine(current); })) {
        return;
    }
    {
        // The list is updated under the blocker and machineChange is then called directly, so the
        // store switches to Default and the window reloads exactly once.
        const QSignalBlocker block(machineBox);
        machineBox->removeItem(machineBox->currentIndex());
        machineBox->setCurrentIndex(0);
    }
    machineChange(0);
}

void MachinePage::machineChange(int index) {
    if (index < 0) {
        return;
    }
    const std::string name = machineBox->itemText(index).toStdString();
    // The store's current profile must change before reloadWindow_, which fills the window from
    // that profile.
    config_.edit([&](ConfigSnapshot& s) { s.CurrentMachine = name; });
    reloadWindow_();
    host_.showProgramCaption();
    // The warning follows the reload, so the window already shows the profile whose values were
    // refused.
    if (auto refused = refusedProfileMessage(*config_.snapshot())) {
        dialogs_.warning(qtr("Machine configuration"), qstr(*refused));
    }
}

void MachinePage::retranslate() {
    findChild<QLabel*>(QStringLiteral("MachineTitle"))->setText(qtr("Machine configuration"));
    findChild<QLabel*>(QStringLiteral("MachineCaption"))->setText(qtr("Machine"));
    newMachineButton->setText(qtr("New"));
    deleteMachineButton->setText(qtr("Delete"));
    customButtonsButton->setText(qtr("Customize toolbar"));
}

// --- user macros ---------------------------------------------------------------------

MacrosPage::MacrosPage(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                       QWidget* parent)
    : QWidget(parent), config_(config), host_(host), dialogs_(dialogs) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle("MacrosTitle"));
    auto* row = new QHBoxLayout;
    macroBox = new QComboBox;
    macroBox->setObjectName(QStringLiteral("CBMacroM"));
    row->addWidget(macroBox);
    saveMacroButton = new QPushButton;
    saveMacroButton->setObjectName(QStringLiteral("btSaveMacro"));
    row->addWidget(saveMacroButton);
    row->addStretch();
    layout->addLayout(row);
    MacroEdit = new GCodeEditor;
    MacroEdit->setObjectName(QStringLiteral("MacroEdit"));
    layout->addWidget(MacroEdit, 1);
    MacroErLab = errorLabel("MacroErLab");
    layout->addWidget(MacroErLab);

    connect(macroBox, &QComboBox::activated, this, &MacrosPage::macroChange);
    connect(saveMacroButton, &QPushButton::clicked, this, &MacrosPage::SaveMacro);
    retranslate();
    // Loads the first macro at once, so CurrentMacro is set before any list change is compared
    // against it.
    FillMacroCB();
}

void MacrosPage::FillMacroCB() {
    const QSignalBlocker block(macroBox);
    macroBox->clear();
    // Without "NONE", list index 0 is M100; the index, not the macro number, is what reading and
    // saving pass to the store.
    addItems(macroBox, macroChoiceItems(false));
    macroBox->setCurrentIndex(0);
    LoadMacroEditor();
}

void MacrosPage::macroChange(int index) {
    // Picking the macro already in the editor does nothing; otherwise an edited text has to be
    // saved or dropped first.
    if (index == CurrentMacro) {
        return;
    }
    if (CheckMacroChanged()) {
        LoadMacroEditor();
    }
}

void MacrosPage::LoadMacroEditor() {
    std::vector<std::string> lines;
    config_.macros().ReadMacroFromFile(lines, macroBox->currentIndex());
    showLines(*MacroEdit, lines);
    MacroErLab->clear();
    // The index is taken only after loading, so SaveMacro writes to the macro that the editor
    // shows.
    CurrentMacro = macroBox->currentIndex();
}

bool MacrosPage::CheckMacro() {
    MacroErLab->clear();
    // The host serves as the interpreter's line check.
    const auto fault = sparvel::CheckMacro(editorLines(*MacroEdit), host_);
    if (!fault) {
        return true;
    }
    MacroErLab->setText(qstr(macroFaultText(qtr("Line: ").toStdString(), *fault)));
    showFault(*MacroEdit, fault->line, fault->column);
    return false;
}

bool MacrosPage::SaveMacro() {
    if (!CheckMacro()) {
        return false;
    }
    // The macro in the editor, whatever the list shows by then.
    if (!written(dialogs_, [&] {
            config_.macros().SaveMacroToFile(editorLines(*MacroEdit), CurrentMacro);
        })) {
        return false;
    }
    // The flag is cleared only after the write, so a failed write keeps the text marked as edited
    // and the question comes again on leaving.
    MacroEdit->setModified(false);
    return true;
}

bool MacrosPage::CheckMacroChanged() {
    // The save runs SaveMacro, so a text the interpreter refuses also keeps the operator on it,
    // with the list reverted.
    return mayLeaveEditedMacro(
        dialogs_, modified(), [this] { return SaveMacro(); },
        [this] {
            const QSignalBlocker block(macroBox);
            macroBox->setCurrentIndex(CurrentMacro);
        });
}

bool MacrosPage::modified() const {
    return MacroEdit->isModified();
}

void MacrosPage::retranslate() {
    findChild<QLabel*>(QStringLiteral("MacrosTitle"))->setText(qtr("Macros"));
    saveMacroButton->setText(qtr("Save"));
}

// --- tool-change macros ----------------------------------------------------------------

ToolChangeMacros::ToolChangeMacros(ConfigurationStore& config, ConfigPagesHost& host, DialogService& dialogs,
                                   QWidget* parent)
    : QWidget(parent), config_(config), host_(host), dialogs_(dialogs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel;
    caption->setObjectName(QStringLiteral("ToolIdCaption"));
    row->addWidget(caption);
    toolIdBox = new QComboBox;
    toolIdBox->setObjectName(QStringLiteral("CBToolId"));
    row->addWidget(toolIdBox);
    SaveToolMacro = new QPushButton;
    SaveToolMacro->setObjectName(QStringLiteral("SaveToolMacro"));
    row->addWidget(SaveToolMacro);
    row->addStretch();
    layout->addLayout(row);
    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("ToolMacroTabs"));
    UnloadMacro = new GCodeEditor;
    UnloadMacro->setObjectName(QStringLiteral("UnloadMacro"));
    LoadMacro = new GCodeEditor;
    LoadMacro->setObjectName(QStringLiteral("LoadMacro"));
    tabs->addTab(UnloadMacro, QString());
    tabs->addTab(LoadMacro, QString());
    layout->addWidget(tabs, 1);
    MacroErrLabel = errorLabel("MacroErrLabel");
    layout->addWidget(MacroErrLabel);

    connect(toolIdBox, &QComboBox::activated, this, &ToolChangeMacros::toolIdChange);
    connect(SaveToolMacro, &QPushButton::clicked, this, &ToolChangeMacros::SaveCurrentTCMacro);
    retranslate();
    FillToolID();
}

void ToolChangeMacros::FillToolID() {
    const QSignalBlocker block(toolIdBox);
    toolIdBox->clear();
    // 256 entries, so each list index equals its tool id.
    for (int id = 0; id <= 255; ++id) {
        toolIdBox->addItem(QString::number(id));
    }
    toolIdBox->setCurrentIndex(0);
    ReadToolChangeMacro(0);
}

void ToolChangeMacros::toolIdChange(int index) {
    // Reselecting the tool whose macros are shown does nothing.
    if (index == CurrentTCMacro) {
        return;
    }
    if (CheckTMacroChanged()) {
        // The old fault text goes only when leaving is allowed; otherwise it stays next to the
        // editors that still hold the text.
        MacroErrLabel->clear();
        ReadToolChangeMacro(index);
    }
}

void ToolChangeMacros::ReadToolChangeMacro(int index) {
    std::vector<std::string> load;
    std::vector<std::string> unload;
    config_.macros().GetToolChangeLoad(load, index);
    config_.macros().GetToolChangeUnload(unload, index);
    showLines(*LoadMacro, load);
    showLines(*UnloadMacro, unload);
    // activated has already moved the list to `index`, so this stores the tool whose macros are
    // now shown.
    CurrentTCMacro = toolIdBox->currentIndex();
}

bool ToolChangeMacros::CheckToolMacro() {
    MacroErrLabel->clear();
    const auto fault =
        sparvel::CheckToolMacro(editorLines(*UnloadMacro), editorLines(*LoadMacro), host_);
    if (!fault) {
        return true;
    }
    // Editor 0 is the unload editor; its tab is brought to the front so the caret placed on the
    // fault can be seen.
    GCodeEditor* editor = fault->editor == 0 ? UnloadMacro : LoadMacro;
    tabs->setCurrentWidget(editor);
    showFault(*editor, fault->line, fault->column);
    MacroErrLabel->setText(qstr(macroFaultText(qtr("Line: ").toStdString(), *fault)));
    return false;
}

bool ToolChangeMacros::SaveCurrentTCMacro() {
    if (!CheckToolMacro()) {
        return false;
    }
    // Both writes share one `written`: when the unload write throws, the load write does not run
    // and neither editor is marked as saved.
    const bool ok = written(dialogs_, [&] {
        config_.macros().SaveToolChangeUnload(CurrentTCMacro, editorLines(*UnloadMacro));
        config_.macros().SaveToolChangeLoad(CurrentTCMacro, editorLines(*LoadMacro));
    });
    if (!ok) {
        return false;
    }
    UnloadMacro->setModified(false);
    LoadMacro->setModified(false);
    // Logged only after both macros have been written.
    host_.LogSaveToolMacro(CurrentTCMacro);
    return true;
}

bool ToolChangeMacros::CheckTMacroChanged() {
    return mayLeaveEditedMacro(
        dialogs_, modified(), [this] { return SaveCurrentTCMacro(); },
        [this] {
            const QSignalBlocker block(toolIdBox);
            toolIdBox->setCurrentIndex(CurrentTCMacro);
        });
}

bool ToolChangeMacros::modified() const {
    // An edit in either editor counts, so leaving asks once for both.
    return UnloadMacro->isModified() || LoadMacro->isModified();
}

void ToolChangeMacros::retranslate() {
    findChild<QLabel*>(QStringLiteral("ToolIdCaption"))->setText(qtr("Tool"));
    SaveToolMacro->setText(qtr("Save"));
    tabs->setTabText(0, qtr("Unload Macro"));
    tabs->setTabText(1, qtr("Load Macro"));
}

// --- carriage macros ---------------------------------------------------------------------

CarriageMacros::CarriageMacros(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    openMacroButton = new QPushButton;
    openMacroButton->setObjectName(QStringLiteral("BMacroSelector1"));
    closeMacroButton = new QPushButton;
    closeMacroButton->setObjectName(QStringLiteral("BMacroSelector2"));
    // Four captions around the two buttons, in rows "use macro [button] to open carriage" and "use
    // macro [button] to close carriage".
    for (int i = 0; i < 4; ++i) {
        labels_.push_back(new QLabel);
    }
    grid->addWidget(labels_[0], 0, 0);
    grid->addWidget(openMacroButton, 0, 1);
    grid->addWidget(labels_[1], 0, 2);
    grid->addWidget(labels_[2], 1, 0);
    grid->addWidget(closeMacroButton, 1, 1);
    grid->addWidget(labels_[3], 1, 2);
    // One hidden selector serves both buttons; PushedButton records which of the two it is
    // editing.
    MacroSelector = new QComboBox(this);
    MacroSelector->setObjectName(QStringLiteral("MacroSelector"));
    // With "NONE" first, list index 0 stands for macro 0.
    addItems(MacroSelector, macroChoiceItems(true));
    MacroSelector->hide();
    grid->addWidget(MacroSelector, 2, 1);

    connect(openMacroButton, &QPushButton::clicked, this, [this] { BMacroSelectorClick(1); });
    connect(closeMacroButton, &QPushButton::clicked, this, [this] { BMacroSelectorClick(2); });
    connect(MacroSelector, &QComboBox::activated, this, &CarriageMacros::MacroSelectorCloseUp);
    retranslate();
}

void CarriageMacros::load(int32_t toOpen, int32_t toClose) {
    openMacro = toOpen;
    // The numbers are stored as given; the captions show "M" and the number for any non-zero
    // value.
    closeMacro = toClose;
    showCaptions();
}

void CarriageMacros::BMacroSelectorClick(int button) {
    PushedButton = button;
    // Example: an open macro of 150 selects index 51; a value outside 100..199 selects "NONE".
    MacroSelector->setCurrentIndex(macroChoiceIndex(button == 1 ? openMacro : closeMacro));
    MacroSelector->show();
    MacroSelector->setFocus(Qt::OtherFocusReason);
    // The popup opens only while the page is shown on screen.
    if (isVisible()) {
        MacroSelector->showPopup();
    }
}

void CarriageMacros::MacroSelectorCloseUp(int index) {
    // The selector hides again, and the list index becomes a macro number on the button that
    // opened it: index 0 gives 0 ("NONE"), index 51 gives 150.
    MacroSelector->hide();
    (PushedButton == 1 ? openMacro : closeMacro) = macroOfChoice(index);
    showCaptions();
}

void CarriageMacros::showCaptions() {
    openMacroButton->setText(qstr(macroCaption(openMacro)));
    closeMacroButton->setText(qstr(macroCaption(closeMacro)));
}

void CarriageMacros::retranslate() {
    labels_[0]->setText(qtr("use macro"));
    labels_[1]->setText(qtr("to open carriage"));
    labels_[2]->setText(qtr("use macro"));
    labels_[3]->setText(qtr("to close carriage"));
}

} // namespace sparvel
