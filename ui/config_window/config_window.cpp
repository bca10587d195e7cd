/*
 * Runs the configuration window over a working copy of the settings, edits_: page builders bind
 * each control to a member through load and store closures, and each translatable text through a
 * closure that languageChange and retranslate reapply. Opening calls onShow, which rereads the
 * file and the store into edits_ and loads every bound control; page changes go through
 * selectPage, which first commits typed numbers and open grid cells, then asks the page gate.
 * Closing goes through done(): confirmClose, then onClose, which saves on OK and reloads from the
 * store either way. A refused save comes back as a message plus a field that showSetting brings
 * into view.
 */
#include "config_window.h"

#include "ui_base/kit/num_edit.h"
#include "password_dialog.h"
#include "ui/config_window/open_cell_editor.h"

#include "config/setting_fields.h"
#include "platform/qt/catalogue_translator.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace sparvel {

namespace {

// Indexed by the language number after fields::Language.load, so the order here fixes which
// catalogue each number selects: 0 is it_IT, 1 en_US, 2 de_DE.
constexpr const char* kCatalogues[] = {"it_IT", "en_US", "de_DE"};

} // namespace

ConfigWindow::ConfigWindow(ConfigWindowServices services, QWidget* parent) : QDialog(parent), s_(services) {
    // InCreation stays set and gateConnected_ stays false for the whole construction, so the page
    // selections buildTree and languageChange make (languageChange ends on selectPage) pass
    // without the gate's checks or password.
    gates_.InCreation = true;
    ownPrompt_ = std::make_unique<DialogPasswordPrompt>(this, s_.dialogs);
    // The low byte of a TColor goes to red, the next to green, the third to blue; a cancelled
    // dialog gives an invalid QColor, which becomes nullopt.
    colourChooser_ = [this](TColor colour) -> std::optional<TColor> {
        const QColor chosen = QColorDialog::getColor(
            QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), this);
        if (!chosen.isValid()) {
            return std::nullopt;
        }
        return RGBToInt(chosen.red(), chosen.green(), chosen.blue());
    };
    // The window's own prompt until setPasswordPrompt replaces the pointer; ownPrompt_ keeps the
    // first one alive either way.
    passwordPrompt_ = ownPrompt_.get();
    setObjectName(QStringLiteral("Fconfig"));
    buildFrame();
    // loadSettings must follow buildFrame: it loads every binding and the axis widgets, which
    // buildFrame creates.
    loadSettings();
    buildTree();
    // Applies the language read from the settings, which also fills the texts recorded while
    // building.
    languageChange(edits_.language);
    // The main window's views are set up from the settings once here; after that onClose refreshes
    // the panels with applyPanelOptions.
    s_.views.InitDistCombo();
    s_.views.fillHomeMenu();
    s_.views.applyAxisVisibility();
    s_.views.applyPanelOptions();
    s_.layout.SetDROSize(edits_.DROFontSize);
    s_.layout.setToolBarOnPanel(edits_.ToolBarLeftPanel);
    s_.jobFolder.InitVant3DJob();
    // Only now is the tree gated: the selections of creation are not.
    gateConnected_ = true;
    gates_.InCreation = false;
}

ConfigWindow::~ConfigWindow() = default;

void ConfigWindow::loadSettings() {
    // What the program holds in use (the tube wizard's job, the choosers' last
    // folders) is not this window's to take back from the file.
    s_.registry.ReloadINI();
    // edits_ is a copy: nothing typed in the window reaches the store until SaveConfig.
    edits_ = *s_.config.snapshot();
    GetInOptions(edits_);
    SetupOutputBits(edits_);
    GetFilterValues(edits_);
    SetRotationBoxes(edits_);
    // EnableCarriage is derived: true only when Carriage is exactly 1.
    edits_.EnableCarriage = edits_.Carriage == 1;
    // Each opening starts with the flash write off, so it must be chosen and confirmed again.
    edits_.StoreOnFlash = false;
    // axisTabs_ must take its per-axis values from edits_ before loadControls, whose showAxisFrame
    // reads axisTabs_.frame().
    axisTabs_.AxisNumberChange(edits_);
    loadControls();
    // Runs after the controls are loaded: it hides the axis tabs beyond numberOfAxes and goes back
    // to axis 0.
    applyAxisNumber();
}

void ConfigWindow::onShow() {
    StoreOnFlash->setChecked(false);
    loadSettings();
    // The seam's functions are empty until setToolGrid, so each is tested before the call.
    if (toolGrid_.reload) {
        toolGrid_.reload();
    }
    // The tool-bar choice is offered only while the readouts are not on the left panel.
    ToolBarOnPanel->setEnabled(!s_.layout.readoutsOnLeftPanel());
    showJobFolder(s_.jobFolder.Vant3DFileFolder());
    ShowPID();
}

namespace {

// The grids inside `within` with the cell editors the window asks.
std::vector<std::pair<QAbstractItemView*, OpenCellEditor*>> cellEditors(QWidget* within) {
    // Only grids whose delegate is an OpenCellEditor are returned, in findChildren order.
    std::vector<std::pair<QAbstractItemView*, OpenCellEditor*>> editors;
    for (QAbstractItemView* grid : within->findChildren<QAbstractItemView*>()) {
        if (auto* cells = dynamic_cast<OpenCellEditor*>(grid->itemDelegate())) {
            editors.emplace_back(grid, cells);
        }
    }
    return editors;
}

} // namespace

int ConfigWindow::openConfiguration() {
    // A wrong or cancelled password returns Rejected without loading or showing anything.
    if (!CheckPassword()) {
        return QDialog::Rejected;
    }
    onShow();
    return exec();
}

int ConfigWindow::SelectCoordSys() {
    onShow();
    selectPage(pgCoordinateSystems);
    return exec();
}

int ConfigWindow::SelectToolLib() {
    onShow();
    selectPage(pgToolLibrary);
    return exec();
}

bool ConfigWindow::CheckPassword() {
    return gates_.CheckPassword(s_.config.snapshot()->ConfPass, *passwordPrompt_);
}

bool ConfigWindow::selectPage(int page) {
    // Out-of-range pages are refused before the tree is touched. Within range the conditions run
    // in order: staying on the same page always passes, then the shown page's numbers must commit,
    // then no grid cell may be left open on a refused text, and only then is the gate asked, with
    // the password and the tool grid's double-slot check.
    if (page < 0 || page >= kConfigPageCount) {
        return false;
    }
    // A number refused on the page shown keeps it in front, its field with the
    // focus: the keys typed next must not go to a page out of sight.
    const bool allowed = !gateConnected_ || page == currentPage() ||
                         (commitNumberFields(PConfig->currentWidget()) &&
                          !openCellRefused(PConfig->currentWidget(), false) &&
                          gates_.TVconfigChanging(page, s_.config.snapshot()->ConfPass,
                                                  *passwordPrompt_, toolGrid_.noDoubleSlot));
    if (allowed) {
        PConfig->setCurrentIndex(page);
    }
    // On a refusal the tree goes back to the page that stays; once more when
    // the click that chose the item has ended, as it selects what it clicked.
    showPageInTree();
    if (!allowed) {
        QTimer::singleShot(0, this, [this] { showPageInTree(); });
    }
    return allowed;
}

void ConfigWindow::showPageInTree() {
    // Signals are blocked so that selecting the item does not come back as a new selection through
    // the page gate.
    const QSignalBlocker block(TVconfig);
    for (QTreeWidgetItemIterator it(TVconfig); *it; ++it) {
        // Each tree item carries its page number in UserRole; every item of the current page is
        // selected in turn, so the last one wins.
        if ((*it)->data(0, Qt::UserRole).toInt() == currentPage()) {
            TVconfig->setCurrentItem(*it);
        }
    }
}

int ConfigWindow::currentPage() const {
    return PConfig->currentIndex();
}

void ConfigWindow::setPageWidget(int page, QWidget* widget) {
    QWidget* old = PConfig->widget(page);
    // Inserting first pushes the old widget to page + 1, so removing it leaves the new one at
    // `page` and every other page at its index; text bindings aimed at the old widget drop out of
    // texts_ once deleteLater has run.
    PConfig->insertWidget(page, widget);
    PConfig->removeWidget(old);
    old->deleteLater();
}

QWidget* ConfigWindow::pageWidget(int page) const {
    return PConfig->widget(page);
}

ConfigSnapshot ConfigWindow::controls() {
    // Stores the bound controls only; the axis frame's fields reach edits_ through takeAxisFrame,
    // which this does not call.
    storeControls();
    return edits_;
}

void ConfigWindow::ConfirmBtClick() {
    done(QDialog::Accepted);
}

void ConfigWindow::done(int result) {
    const bool ok = result == QDialog::Accepted;
    // Cancel comes here too with ok false; either step returning false keeps the window open.
    if (!confirmClose(ok) || !onClose(ok)) {
        return;
    }
    QDialog::done(result);
}

bool ConfigWindow::confirmClose(bool ok) {
    // The macro editors refuse a Save while they hold unsaved edits.
    if (closeQuery_ && !closeQuery_(ok)) {
        return false;
    }
    // Asked only for a Save with the box checked; a No unchecks the box and keeps the window, so
    // the next Save writes no flash.
    if (ok && StoreOnFlash->isChecked() && !CheckStoreOnFlash()) {
        StoreOnFlash->setChecked(false);
        return false;
    }
    return true;
}

bool ConfigWindow::CheckStoreOnFlash() {
    return s_.dialogs.askYesNo(
        DialogService::Icon::Information, qtr("Save configuration to Flash"),
        qtr("Are you sure you want to save the configuration to the Flash memory?"));
}

bool ConfigWindow::onClose(bool ok) {
    if (ok && !SaveConfig()) {
        // Nothing was written: the edits stay on screen to be put right.
        return false;
    }
    // A cell still open on a refused text goes with the window.
    for (const auto& [grid, cells] : cellEditors(PConfig)) {
        cells->dropOpenEditor();
    }
    // The two controls that act at once go back to the saved values.
    const auto saved = s_.config.snapshot();
    // These two are applied to the main window as soon as they change, so they are put back from
    // the store whether the window saved or cancelled.
    s_.layout.SetDROSize(saved->DROFontSize);
    s_.layout.setToolBarOnPanel(saved->ToolBarLeftPanel);
    // The next opening starts on the first tab of the axis page.
    AxisPage->setCurrentIndex(0);
    const int shownLanguage = edits_.language;
    loadSettings();
    // A language tried and then cancelled goes back with the other edits.
    if (edits_.language != shownLanguage) {
        languageChange(edits_.language);
    }
    if (!ok) {
        // A cancelled grid edit must not survive in the table either.
        s_.config.LoadTools();
        if (toolGrid_.reload) {
            toolGrid_.reload();
        }
    }
    // Runs after loadSettings in both cases, so the panels show the stored values.
    s_.views.applyPanelOptions();
    s_.exit.afterConfigClosed();
    return true;
}

OpenCellEditor* ConfigWindow::openCellRefused(QWidget* within, bool saving) {
    // Only the first grid with a refused open cell is handled; the rest wait for the next call.
    for (const auto& [grid, cells] : cellEditors(within)) {
        const std::optional<QString> refusal = cells->openCellRefusal();
        if (!refusal) {
            continue;
        }
        // On a save the page holding the grid is brought forward, still through selectPage and its
        // gate; elsewhere only a beep, since selectPage keeps the current page in front.
        if (saving) {
            const QString message = qtr("The configuration was not saved: %1").arg(*refusal);
            lastSaveMessage_ = message.toStdString();
            s_.dialogs.warning(qtr("Configuration"), message);
            for (int page = 0; page < PConfig->count(); ++page) {
                if (PConfig->widget(page)->isAncestorOf(grid)) {
                    selectPage(page);
                }
            }
        } else {
            QApplication::beep();
        }
        // The refused cell is shown in both cases and its editor is returned to the caller.
        cells->showOpenCell();
        return cells;
    }
    return nullptr;
}

bool ConfigWindow::SaveConfig() {
    // A grid cell left open on a text it refuses saves nothing either: the
    // cell is shown with the reason, and the window stays.
    if (openCellRefused(PConfig, true) != nullptr) {
        return false;
    }
    // Every typed number first, on every page: a refused one saves nothing,
    // and its field is shown with the reason.
    TPBNumEdit* refusedNumber = nullptr;
    // Every field is committed even after a refusal, but only the first refused one is reported
    // and focused.
    for (TPBNumEdit* edit : PConfig->findChildren<TPBNumEdit*>()) {
        if (!edit->commit() && refusedNumber == nullptr) {
            refusedNumber = edit;
        }
    }
    if (refusedNumber != nullptr) {
        const QString message =
            qtr("The configuration was not saved: %1").arg(refusedNumber->refusal());
        lastSaveMessage_ = message.toStdString();
        s_.dialogs.warning(qtr("Configuration"), message);
        // Only the object name is known here, so axis stays -1 and showSetting switches no axis
        // tab.
        if (QWidget* field = showSetting(RefusedSetting{refusedNumber->objectName().toStdString(), {}})) {
            field->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    // The axis frame is not a binding: its shared fields go into the current axis through
    // StoreAxisConfig before the bindings are stored.
    takeAxisFrame();
    storeControls();
    // Runs after storeControls, so for any member both write, the velocity editor's value is the
    // one saved.
    if (velocity_.store) {
        velocity_.store(edits_);
    }
    // Without a tool grid the tools are nullopt, and without an offset grid no offset is sent.
    ConfigEdits edits{edits_, toolGrid_.rows ? toolGrid_.rows() : std::nullopt,
                      StoreOnFlash->isChecked(),
                      offsetGrid_ ? offsetGrid_() : std::vector<ParameterValue>{}};
    const SaveOutcome outcome =
        sparvel::SaveConfig(ConfigSaveServices{s_.config, s_.registry, s_.program, s_.views, s_.board}, edits);
    QString message = QString::fromStdString(outcome.message);
    QWidget* refusedField = nullptr;
    // A refused setting replaces the outcome's own message with one naming the field, in the
    // language shown.
    if (const std::optional<RefusedSetting>& refused = outcome.refused) {
        QStringList caption;
        for (std::string_view source : refused->caption) {
            caption << qtr(source);
        }
        // An axis of -1 picks the text without an axis; otherwise perResolution picks the variant
        // for a value the board keeps in steps. Only the axis variants have a %2.
        const char* text =
            refused->axis < 0 ? QT_TR_NOOP("The configuration was not saved: the controller "
                                           "cannot take \"%1\".")
            : refused->perResolution
                ? QT_TR_NOOP("The configuration was not saved: the controller cannot take "
                             "\"%1\" of the axis %2 at the axis resolution.")
                : QT_TR_NOOP("The configuration was not saved: the controller cannot take "
                             "\"%1\" of the axis %2.");
        // Each caption source is translated on its own and the results are joined by spaces, so a
        // caption of two sources such as a row label and a column label reads as one name.
        message = qtr(text).arg(caption.join(QLatin1Char(' ')));
        if (refused->axis >= 0) {
            // %2 becomes the first character of axisNames[axis].
            message = message.arg(QString::fromLatin1(axisNames[refused->axis].data(), 1));
        }
        refusedField = showSetting(*refused);
    }
    // Set even when empty, so a save that went well clears the message of an earlier refusal.
    lastSaveMessage_ = message.toStdString();
    if (!message.isEmpty()) {
        s_.dialogs.warning(qtr("Configuration"), message);
    }
    if (refusedField) {
        // The message box had the focus: it goes back to the field to put right.
        refusedField->setFocus(Qt::OtherFocusReason);
    }
    // An outcome can carry a message and still be saved: the warning is shown and the window then
    // closes.
    return outcome.saved;
}

QWidget* ConfigWindow::showSetting(const RefusedSetting& setting) {
    // The field is found by object name among all pages; a name not present gives null and changes
    // nothing.
    auto* field = PConfig->findChild<QWidget*>(QString::fromStdString(setting.control));
    if (!field) {
        return nullptr;
    }
    int page = 0;
    // A field found outside every page leaves page equal to count, which selectPage refuses as out
    // of range.
    while (page < PConfig->count() && !PConfig->widget(page)->isAncestorOf(field)) {
        ++page;
    }
    // Null also when the gate keeps the page shown, so the caller focuses nothing.
    if (!selectPage(page)) {
        return nullptr;
    }
    // Axis fields inside the velocity editor are reached by clicking that axis's radio button; the
    // other axis fields sit on the axis tabs, reached from the first tab of AxisPage.
    if (setting.axis >= 0 && AxisPage->isAncestorOf(field)) {
        if (velocity_.editor && velocity_.editor->isAncestorOf(field)) {
            // The editor shows one axis at a time: the refused one.
            rgAxis_[setting.axis]->click();
        } else {
            AxisPage->setCurrentIndex(0);
            AxisPgControl->setCurrentIndex(setting.axis);
        }
    }
    // Every tab page on the way to the field, from the outside in.
    std::vector<QTabWidget*> tabs;
    // Collected from the field outwards but inserted at the front, so outer tab widgets switch
    // before the inner ones they contain.
    for (QWidget* w = field->parentWidget(); w && w != PConfig; w = w->parentWidget()) {
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            tabs.insert(tabs.begin(), t);
        }
    }
    for (QTabWidget* t : tabs) {
        for (int i = 0; i < t->count(); ++i) {
            if (t->widget(i)->isAncestorOf(field)) {
                t->setCurrentIndex(i);
            }
        }
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // The whole text is selected so the next keys replace the refused value.
        edit->selectAll();
    }
    return field;
}

// --- controls bound to settings ----------------------------------------------

void ConfigWindow::addText(const char* source, std::function<void(const QString&)> apply,
                      QObject* target) {
    // The text is applied at once; the binding defaults its target to the window, so it lives as
    // long as the window does.
    apply(qtr(source));
    texts_.push_back({source, std::move(apply), target ? target : this});
}

QLabel* ConfigWindow::label(const char* source) {
    auto* l = new QLabel;
    addText(
        source, [l](const QString& t) { l->setText(t); }, l);
    return l;
}

QPushButton* ConfigWindow::button(const char* caption, const char* name) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    addText(
        caption, [b](const QString& t) { b->setText(t); }, b);
    return b;
}

void ConfigWindow::bind(std::function<void()> load, std::function<void()> store) {
    bindings_.push_back({std::move(load), std::move(store)});
}

namespace {

// A caption as a name: without its accelerator and its closing colon.
QString plainCaption(QString text) {
    // For example "&Max speed:" becomes "Max speed".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text.trimmed();
}

} // namespace

void ConfigWindow::nameField(TPBNumEdit* edit, const char* source,
                             std::function<QString(const QString&)> name) {
    addText(
        source,
        [edit, name = std::move(name)](const QString& t) { edit->setCaption(plainCaption(name(t))); },
        edit);
}

TPBNumEdit* ConfigWindow::number(QFormLayout* form, const char* caption, double ConfigSnapshot::*member,
                            const NumberField& field, const char* name) {
    // The edit has no parent here; the form row added next takes it.
    auto* edit = new TPBNumEdit(field, nullptr);
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(label(caption), edit);
    nameField(edit, caption, [](const QString& t) { return t; });
    bind([this, edit, member] { edit->setValue(edits_.*member); },
         [this, edit, member] {
             // The commit result is not looked at: SaveConfig has already committed every field
             // and stopped on a refusal before storeControls runs.
             edit->commit();
             edits_.*member = edit->value();
         });
    return edit;
}

QCheckBox* ConfigWindow::check(QFormLayout* form, const char* caption, bool ConfigSnapshot::*member,
                          const char* name) {
    auto* box = new QCheckBox;
    box->setObjectName(QString::fromLatin1(name));
    addText(
        caption, [box](const QString& t) { box->setText(t); }, box);
    form->addRow(box);
    bind([this, box, member] { box->setChecked(edits_.*member); },
         [this, box, member] { edits_.*member = box->isChecked(); });
    return box;
}

QComboBox* ConfigWindow::choice(QFormLayout* form, const char* caption, int ConfigSnapshot::*member,
                           std::vector<const char*> items, bool translated, const char* name) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    // Items are added as their source texts; for translated lists addText replaces each at once
    // with its translation, by index.
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    if (translated) {
        // Another language's longer names widen the list rather than being cut.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            addText(items[i], [combo, i](const QString& t) { combo->setItemText(i, t); });
        }
    }
    if (form) {
        form->addRow(label(caption), combo);
    }
    if (member) {
        // The stored value is the item index, so the order of `items` fixes each value's meaning.
        bind([this, combo, member] { combo->setCurrentIndex(edits_.*member); },
             [this, combo, member] { edits_.*member = combo->currentIndex(); });
    }
    return combo;
}

QComboBox* ConfigWindow::portChoice(QFormLayout* form, const char* caption, const char* name) {
    // No member: the port combo is bound elsewhere. Index 0 is "None" and port k sits at index k +
    // 1, so port "3" is item 4.
    auto* combo = choice(form, caption, nullptr, {"None", "0", "1", "2", "3", "4", "5", "6", "7"},
                         false, name);
    // Only "None" is translated; the port numbers stay as they are.
    addText(QT_TR_NOOP("None"), [combo](const QString& t) { combo->setItemText(0, t); });
    return combo;
}

void ConfigWindow::loadControls() {
    // While loading_ is set the output, input and F3/F5 handlers ignore the change signals that
    // setting the controls fires.
    loading_ = true;
    for (ControlBinding& b : bindings_) {
        b.load();
    }
    showAxisFrame();
    loading_ = false;
}

void ConfigWindow::storeControls() {
    for (ControlBinding& b : bindings_) {
        b.store();
    }
}

// --- language -------------------------------------------------------------------

void ConfigWindow::languageChange(int language) {
    // The number is passed through fields::Language.load before it indexes kCatalogues.
    language = fields::Language.load(language);
    s_.program.SetLanguage(language);
    // Every window retranslates through Qt's LanguageChange, this one included.
    switchLanguage(kCatalogues[language]);
    // At once, not only when the event arrives: the window may be shown first.
    retranslate();
    s_.views.retranslateCodeTexts();
    {
        // Blocked so that setting the box does not arrive as an operator's choice of language.
        const QSignalBlocker block(languageBox);
        languageBox->setCurrentIndex(language);
    }
    // edits_ keeps the language shown, which onClose compares against the saved one.
    edits_.language = language;
    s_.views.fillHomeMenu();
    s_.views.clearMessageBar();
    s_.views.UpdateOriginPos();
    s_.views.showProgramCaption();
    // Once the gate is connected this selection goes through the gate like any other.
    selectPage(pgOptions);
}

void ConfigWindow::keyPressEvent(QKeyEvent* event) {
    // Enter reaches the window only when a field did not use it: it never
    // presses a button the operator has not focused, so it never saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConfigWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

void ConfigWindow::retranslate() {
    // Bindings whose target widget is gone, such as those of a page replaced through
    // setPageWidget, are dropped before the rest are reapplied.
    std::erase_if(texts_, [](const TextBinding& t) { return t.target.isNull(); });
    for (TextBinding& t : texts_) {
        t.apply(qtr(t.source));
    }
    fitPageTree();
    showPidTexts();
}

// --- axis pages -------------------------------------------------------------------

void ConfigWindow::applyAxisNumber() {
    // For example n = 3 shows tabs and radio buttons 0 to 2 and hides the rest.
    const int n = edits_.numberOfAxes();
    {
        // Blocked so going back to tab 0 is not handled as the operator choosing another axis.
        const QSignalBlocker block(AxisPgControl);
        AxisPgControl->setCurrentIndex(0);
    }
    for (int k = 0; k < kAxisCount; ++k) {
        AxisPgControl->setTabVisible(k, k < n);
        rgAxis_[k]->setVisible(k < n);
    }
    rgAxis_[0]->setChecked(true);
    {
        const QSignalBlocker block(homeSequenceBox);
        homeSequenceBox->clear();
        // The home-sequence list depends on the number of axes, so it is rebuilt here under a
        // signal blocker.
        for (const std::string& item : homeSequenceItems(n)) {
            homeSequenceBox->addItem(QString::fromStdString(item));
        }
    }
    showAxisFrame();
}

void ConfigWindow::showAxisFrame() {
    // Values of the axis axisTabs_ holds as current, in units that depend on that axis.
    const AxisFrameValues& f = axisTabs_.frame();
    const AxisFrameUnits units = axisFrameUnits(axisTabs_.CurrAxisConf());
    for (QLabel* l : lengthUnits_) {
        l->setText(QString::fromStdString(units.length));
    }
    resolutionUnit_->setText(QString::fromStdString(units.resolution));
    Resolution->setValue(f.Resolution);
    HPos->setValue(f.HPos);
    MinLim->setValue(f.MinLim);
    MaxLim->setValue(f.MaxLim);
    HMOffs->setValue(f.HMOffs);
    HmVel->setValue(f.HmVel);
    negativeHome->setChecked(f.negativeHome);
    IsRotational->setChecked(f.IsRotational);
    const QSignalBlocker block(homeSequenceBox);
    homeSequenceBox->setCurrentIndex(f.homeSequence);
    BacklashValue->setValue(f.BacklashValue);
    const int tab = axisTabs_.CurrAxisConf();
    // One frame serves every axis tab: adding it to the current tab's layout moves it there when
    // it is elsewhere.
    if (AxisPgControl->widget(tab)->layout()->indexOf(axisFrame) < 0) {
        AxisPgControl->widget(tab)->layout()->addWidget(axisFrame);
    }
}

void ConfigWindow::takeAxisFrame() {
    AxisFrameValues& f = axisTabs_.frame();
    // Commit results are not looked at; SaveConfig has committed and checked every field first.
    for (TPBNumEdit* e : {Resolution, HPos, MinLim, MaxLim, HMOffs, HmVel, BacklashValue}) {
        e->commit();
    }
    f.Resolution = Resolution->value();
    f.HPos = HPos->value();
    f.MinLim = MinLim->value();
    f.MaxLim = MaxLim->value();
    f.HMOffs = HMOffs->value();
    f.HmVel = HmVel->value();
    f.negativeHome = negativeHome->isChecked();
    f.IsRotational = IsRotational->isChecked();
    // currentIndex is -1 when the list has no selection; that case is stored as 0.
    f.homeSequence = std::max(0, homeSequenceBox->currentIndex());
    f.BacklashValue = BacklashValue->value();
    // Writes the frame back into edits_ for the current axis.
    axisTabs_.StoreAxisConfig(edits_);
}

// --- inputs and outputs -------------------------------------------------------------

void ConfigWindow::refuse(IoRefusal refusal) {
    // None shows nothing; any other refusal shows its translated text.
    if (refusal != IoRefusal::None) {
        s_.dialogs.warning(qtr("Configuration"), qtr(refusalText(refusal)));
    }
}

void ConfigWindow::onOutputChoice(int control, int item) {
    if (loading_) {
        return;
    }
    // The rules may refuse or adjust the choice, so the combo is set back from what edits_ holds,
    // with its signals blocked so the correction does not re-enter this handler, before the
    // warning is shown.
    const IoRefusal refusal = setOutputChoice(edits_, control, item);
    const QSignalBlocker block(outputs_[control]);
    outputs_[control]->setCurrentIndex(outputChoice(edits_, control));
    refuse(refusal);
}

void ConfigWindow::onInputChoice(InputControl control, int item) {
    if (loading_) {
        return;
    }
    // Same as for outputs: edits_ decides what the combo shows after the rules.
    const IoRefusal refusal = setInputChoice(edits_, control, item);
    QComboBox* combo = inputs_[static_cast<int>(control)];
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(inputChoice(edits_, control));
    refuse(refusal);
}

void ConfigWindow::onEmulateF3F5Start(bool checked) {
    if (loading_) {
        return;
    }
    // The rules may refuse the flag; the box is reset to the value edits_ holds.
    const IoRefusal refusal = setEmulateF3F5Start(edits_, checked);
    const QSignalBlocker block(EmulateF3F5Start);
    EmulateF3F5Start->setChecked(edits_.EmulateF3F5Start);
    refuse(refusal);
}

} // namespace sparvel
