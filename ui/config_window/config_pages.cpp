/*
 * Builds the configuration window's extra pages and wires them into ConfigWindow through
 * callbacks, so the window's Save, Cancel, close query and tool grid reach them. reload refills
 * every page from the store's snapshot, and store copies the values only these pages hold into a
 * settings snapshot. closeQuery refuses to close on unsaved macros, duplicate tool slots or
 * unreadable grid cells. Velocity and acceleration of axes the profile editor has left wait in
 * pendingProfiles_ until store or reload.
 */
#include "ui/config_window/config_pages.h"

#include "config/configuration_store.h"
#include "platform/qt/catalogue_translator.h"
#include "ui/config_window/axis_profile_editor.h"
#include "ui/config_window/config_gates.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/custom_buttons_window.h"
#include "ui/config_window/macro_pages.h"
#include "ui/config_window/tool_pages.h"
#include "ui_base/kit/dialog_service.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace sparvel {

namespace {

// The tab page a control of ConfigWindow's own sits on, and its tab widget.
QWidget* tabPageOf(QWidget& page, const char* controlName) {
    // Searches the whole page tree by object name; a missing control gives null, and appendRow
    // then adds nothing.
    auto* control = page.findChild<QWidget*>(QString::fromLatin1(controlName));
    return control ? control->parentWidget() : nullptr;
}

QTabWidget* tabsOf(QWidget* tabPage) {
    // Starts at the tab page itself and walks up, so the nearest enclosing QTabWidget is returned;
    // null when there is none.
    for (QWidget* w = tabPage; w; w = w->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            return tabs;
        }
    }
    return nullptr;
}

void appendRow(QWidget* tabPage, QWidget* row) {
    // Adds the row only when the tab page is laid out by a QFormLayout; otherwise the row is not
    // placed.
    if (auto* form = tabPage ? qobject_cast<QFormLayout*>(tabPage->layout()) : nullptr) {
        form->addRow(row);
    }
}

QString cellErrorText(const CellError& e) {
    return qtr("Row %1, column %2: \"%3\" is not a number")
        .arg(e.row)
        .arg(e.column)
        .arg(QString::fromStdString(e.text));
}

} // namespace

ConfigPages::ConfigPages(ConfigWindow& window, ConfigurationStore& config, DialogService& dialogs,
                         ConfigPagesHost& host, CustomButtonsWindow* customButtons)
    : QObject(&window), window_(window), config_(config), dialogs_(dialogs), host_(host),
      customButtons_(customButtons) {
    coordSys = new CoordSysPage(host);
    toolLibrary = new ToolLibraryPage(config, host, dialogs);
    // The first callback returns the window's current controls with these pages' values stored in,
    // for a new machine profile; the second reruns the window's show step.
    machine = new MachinePage(
        config, host, dialogs,
        [this] {
            ConfigSnapshot s = window_.controls();
            store(s);
            return s;
        },
        [this] { window_.onShow(); });
    macros = new MacrosPage(config, host, dialogs);
    window.setPageWidget(pgCoordinateSystems, coordSys);
    window.setPageWidget(pgToolLibrary, toolLibrary);
    window.setPageWidget(pgMachine, machine);
    window.setPageWidget(pgMacros, macros);

    // The tool-change page belongs to the window already; the two macro rows go onto the tabs
    // holding CBRememberTool and SensorHeight.
    QWidget* toolChangePage = window.pageWidget(pgToolChange);
    toolChange = new ToolChangeMacros(config, host, dialogs);
    appendRow(tabPageOf(*toolChangePage, "CBRememberTool"), toolChange);
    carriage = new CarriageMacros;
    appendRow(tabPageOf(*toolChangePage, "SensorHeight"), carriage);

    velocity = new TAxisProfile(dialogs);
    window.setVelocityEditor({velocity, [this](int axis) { changeAxis(axis); },
                              [this](ConfigSnapshot& s) { store(s); }});
    // The tool callback returns nullopt when any cell cannot be read, so no partial table is
    // handed over.
    window.setToolGrid({[this]() -> std::optional<std::vector<TToolEntry>> {
                            ToolRowsResult r = toolEntries(toolLibrary->rows());
                            if (r.error) {
                                return std::nullopt;
                            }
                            return std::move(r.entries);
                        },
                        [this] { return toolLibrary->noDoubleSlot(); }, [this] { reload(); }});
    // Returns only the changed offsets; closeQuery reports unreadable cells through the same call.
    window.setOffsetGrid([this] {
        std::vector<ParameterValue> changed;
        coordSys->GetOffsetFromGrid(changed);
        return changed;
    });
    window.setCloseQuery([this](bool ok) { return closeQuery(ok); });
    window.installEventFilter(this);
    // Fills the pages once, so they hold the stored values before the window is first shown.
    reload();
}

void ConfigPages::reload() {
    // A reload entered while one is running returns at once.
    if (reloading_) {
        return;
    }
    reloading_ = true;
    const auto s = config_.snapshot();
    toolLibrary->UpdateToolLibrary();
    coordSys->UpdateOffsetGrid(host_.workOffsets());
    machine->fill();
    carriage->load(s->MacroSel1, s->MacroSel2);
    if (customButtons_) {
        customButtons_->load(*s);
    }
    // Velocities edited on axes left earlier are dropped before the editor is filled for the
    // current axis.
    pendingProfiles_ = {};
    initVelocity(*s);
    // Checks the radio button at index CurrAxisProf among rgAxis's radio buttons; an index past
    // them checks none.
    if (auto* group = window_.findChild<QWidget*>(QStringLiteral("rgAxis"))) {
        const auto buttons = group->findChildren<QRadioButton*>();
        if (CurrAxisProf < buttons.size()) {
            buttons.at(CurrAxisProf)->setChecked(true);
        }
    }
    reloading_ = false;
}

void ConfigPages::refreshOffsets() {
    coordSys->UpdateOffsetGrid(host_.workOffsets());
}

void ConfigPages::toolLengthChanged(int32_t slot, double length) {
    toolLibrary->toolLengthChanged(slot, length);
}

void ConfigPages::initVelocity(const ConfigSnapshot& s) {
    // Axes from index 3 on are shown as rotary; for example, axis 3 makes the editor use degrees.
    // A pending pair holds velocity first, which is what the tie order follows.
    const int a = CurrAxisProf;
    double acceleration = s.Axis[a].Acceleration;
    double maxVelocity = s.Axis[a].MaxVelocity;
    if (pendingProfiles_[a]) {
        std::tie(maxVelocity, acceleration) = *pendingProfiles_[a];
    }
    velocity->Init(acceleration, maxVelocity, s.Axis[a].resolution, a >= 3);
}

void ConfigPages::changeAxis(int axis) {
    // Choosing the axis already shown does nothing, so the editor keeps its unsaved values.
    if (axis < 0 || axis >= kAxisCount || axis == CurrAxisProf) {
        return;
    }
    // StoreAxisProfile: the edited axis keeps its values until Save or Cancel.
    pendingProfiles_[CurrAxisProf] = {velocity->Velocity(), velocity->Acceleration()};
    CurrAxisProf = axis;
    // Unless a pending pair exists for it, the new axis is filled from the window's current
    // controls, so its resolution comes from the controls as well.
    initVelocity(window_.controls());
}

void ConfigPages::store(ConfigSnapshot& s) {
    // The axis on screen becomes pending too, so every axis edited in this session is written into
    // s; axes never shown keep the values in s.
    pendingProfiles_[CurrAxisProf] = {velocity->Velocity(), velocity->Acceleration()};
    for (int a = 0; a < kAxisCount; ++a) {
        if (pendingProfiles_[a]) {
            s.Axis[a].MaxVelocity = pendingProfiles_[a]->first;
            s.Axis[a].Acceleration = pendingProfiles_[a]->second;
        }
    }
    s.MacroSel1 = carriage->openMacro;
    s.MacroSel2 = carriage->closeMacro;
    if (customButtons_) {
        customButtons_->store(s);
    }
    // The profile chosen or created on the page "Machine" since the window opened.
    s.CurrentMachine = config_.snapshot()->CurrentMachine;
}

bool ConfigPages::closeQuery(bool ok) {
    // Cancel makes the tool-change and macro editors reread their stored macros, dropping edits,
    // and closing is always allowed.
    if (!ok) {
        toolChange->ReadToolChangeMacro(toolChange->CurrentTCMacro);
        toolChange->MacroErrLabel->clear();
        macros->LoadMacroEditor();
        return true;
    }
    // This order decides which page is shown when several problems exist: tool-change macro,
    // macros, duplicate slots, tool cells, offsets.
    if (toolChange->modified()) {
        dialogs_.warning(qtr("Configuration"), qtr("Toolchange Macro has changed, save first."));
        window_.selectPage(pgToolChange);
        // Also switches the inner tab to the one holding the tool-change macros.
        if (QTabWidget* tabs = tabsOf(toolChange)) {
            tabs->setCurrentIndex(tabs->indexOf(toolChange->parentWidget()));
        }
        return false;
    }
    if (macros->modified()) {
        dialogs_.warning(qtr("Configuration"), qtr("Macro has Changed, save first."));
        window_.selectPage(pgMacros);
        return false;
    }
    // noDoubleSlot shows its own message, so none is shown here.
    if (!toolLibrary->noDoubleSlot()) {
        window_.selectPage(pgToolLibrary);
        return false;
    }
    // A cell that cannot be read refuses the save and names the cell, rather
    // than writing a guess into the tool file or the offsets.
    if (const auto error = toolEntries(toolLibrary->rows()).error) {
        dialogs_.warning(qtr("Tool library"), cellErrorText(*error));
        window_.selectPage(pgToolLibrary);
        return false;
    }
    // probe is thrown away; only the error matters here.
    std::vector<ParameterValue> probe;
    if (const auto error = coordSys->GetOffsetFromGrid(probe)) {
        dialogs_.warning(qtr("Coordinate systems"), cellErrorText(*error));
        window_.selectPage(pgCoordinateSystems);
        return false;
    }
    return true;
}

void ConfigPages::retranslate() {
    coordSys->retranslate();
    toolLibrary->retranslate();
    machine->retranslate();
    macros->retranslate();
    toolChange->retranslate();
    carriage->retranslate();
}

bool ConfigPages::eventFilter(QObject* watched, QEvent* event) {
    // Only the window's own language change is handled. The base filter returns false, so the
    // event still reaches the window.
    if (watched == &window_ && event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    return QObject::eventFilter(watched, event);
}

ConfigPages* installConfigPages(ConfigWindow& window, ConfigurationStore& config, DialogService& dialogs,
                                 ConfigPagesHost& host, CustomButtonsWindow* customButtons) {
    // The window is the QObject parent, so the pages object is deleted along with it.
    return new ConfigPages(window, config, dialogs, host, customButtons);
}

} // namespace sparvel
