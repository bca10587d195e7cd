/*
 * Builds the tube-cutting dialog with three tabs: the cut catalogue, the 3D view with its tool
 * bar, and the settings page. Hovering a catalogue cell sets the status text. Picking a cell or
 * pressing "Rettangolo" first goes through startCut, then runs the matching value dialog through
 * runDialog_ and passes the built cut to addCut. The tool-bar actions edit the selected cut
 * through editSelection or clear every path, and each change ends in cutsEdited, which refreshes
 * the view and the actions' enabled state. Settings edits only raise flags, and the next tab
 * change rebuilds the tube from them. "Genera" commits the fields and hands the program text to
 * the host.
 */
#include "wizards/tube/cut_form.h"
#include "wizards/tube/built_in_text.h"

#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/dialog_service.h"
#include "wizards/tube/cut_catalogue_picture.h"
#include "wizards/tube/pipe_cut_settings_page.h"
#include "wizards/tube/tube_dialogs.h"
#include "wizards/tube/tube_gcode.h"
#include "wizards/tube/tube_view_3d.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstring>

namespace sparvel::tube {

namespace {

// The view page's tool bar, in its order: object name and caption.
constexpr std::pair<const char*, const char*> kActions[] = {
    {"Elimina", "Elimina"},
    {"Duplica", "Duplica"},
    {"Ruota", "Ruota"},
    {"Direzione", "Direzione"},
    {"Posizione", "Posizione"},
    {"Eliminatutto", "Elimina tutto"},
    {"Genera", "Genera"},
};

// Not marked for extraction: the catalogue check reads ASCII texts only. The
// entry is in the catalogues all the same.
constexpr const char* kClearAllQuestion = "Questo cancellerà tutti i percorsi di taglio. Procedere?";

} // namespace

// Every value window is made once with this dialog as parent and reused for each cut, so a window
// opens again with the values it last held unless prepare() sets them.
TubeCutWindow::TubeCutWindow(TubeCutHost& host, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), host_(host), dialogs_(dialogs), settings_(host.pipeCutSettings()),
      runDialog_([](QDialog& d) { return d.exec() == QDialog::Accepted; }),
      positionOnlyWindow_(new PositionOnlyWindow(this)), saddleWindow_(new SaddleWindow(this)), holeWindow_(new HoleWindow(this)),
      elbowWindow_(new ElbowWindow(this)), cutDirectionWindow_(new CutDirectionWindow(this)), positionWindow_(new PositionWindow(this)),
      cutRotationWindow_(new CutRotationWindow(this)), rectangleWindow_(new RectangleWindow(this)) {
    setObjectName(QStringLiteral("CutForm"));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(pages_);

    // The pages must exist before setTexts and updateActions: those reach the tabs, the status
    // label and actions_ built here.
    cataloguePage_ = buildCataloguePage();
    viewPage_ = buildViewPage();
    settingsPage_ = new PipeCutSettingsPage(settings_, pages_);
    // The tab order fixes the indices setTexts uses: 0 catalogue, 1 view, 2 settings.
    pages_->addTab(cataloguePage_, QString());
    pages_->addTab(viewPage_, QString());
    pages_->addTab(settingsPage_, QString());

    // Every tab switch calls pageChanged, which acts only after a tube parameter was edited.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    connect(settingsPage_, &PipeCutSettingsPage::tubeParameterEdited, this, [this](bool diameter) {
        ParameterChanged = true;
        // The diameter flag only ever gets set here: editing the diameter and then the length
        // emits true and then false, and the flag stays true until pageChanged consumes it.
        diameterChanged_ = diameterChanged_ || diameter;
    });
    resize(900, 680);
    setTexts();
    updateActions();
}

TubeCutWindow::~TubeCutWindow() = default;

QWidget* TubeCutWindow::buildCataloguePage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    catalogue_ = new CataloguePicture(page);
    catalogue_->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(catalogue_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    statusLabel = new QLabel(page);
    statusLabel->setObjectName(QStringLiteral("StatusBar1"));
    statusLabel->setFrameShape(QFrame::StyledPanel);
    row->addWidget(statusLabel, 1);
    rectangleButton = new QPushButton(page);
    rectangleButton->setObjectName(QStringLiteral("Button1"));
    row->addWidget(rectangleButton);
    layout->addStretch(1);
    layout->addLayout(row);
    // The lambda drops the signal's argument, since showCurrentCut reads the cell back from the
    // picture.
    connect(catalogue_, &CataloguePicture::currentCutChanged, this, [this] { showCurrentCut(); });
    connect(catalogue_, &CataloguePicture::cellPicked, this, &TubeCutWindow::pickCell);
    connect(rectangleButton, &QPushButton::clicked, this, &TubeCutWindow::rectangleClick);
    return page;
}

QWidget* TubeCutWindow::buildViewPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    toolBar_ = new QToolBar(page);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar_);
    using Handler = void (TubeCutWindow::*)();
    // The handlers pair with kActions by index and must keep its order and count, because the loop
    // reads both with the same i.
    const Handler handlers[] = {
        &TubeCutWindow::EliminaExecute,   &TubeCutWindow::DuplicaExecute,
        &TubeCutWindow::RuotaExecute,     &TubeCutWindow::DirezioneExecute,
        &TubeCutWindow::PosizioneExecute, &TubeCutWindow::EliminatuttoExecute,
        &TubeCutWindow::generateClick};
    for (size_t i = 0; i < std::size(kActions); ++i) {
        QAction* a = toolBar_->addAction(QString());
        a->setObjectName(QString::fromLatin1(kActions[i].first));
        connect(a, &QAction::triggered, this, handlers[i]);
        // The untranslated caption is kept beside the action so that setTexts can translate it
        // again.
        actions_.emplace_back(a, kActions[i].second);
    }
    GLViewer = new TubeView3D(cuts_, page);
    GLViewer->setObjectName(QStringLiteral("GLViewer"));
    layout->addWidget(GLViewer, 1);
    viewHints_ = new QLabel(page);
    layout->addWidget(viewHints_);
    // Selecting a cut in the view re-enables the actions that need a selection.
    connect(GLViewer, &TubeView3D::selectionChanged, this, &TubeCutWindow::updateActions);
    return page;
}

// Every visible text comes from builtIn(), so calling this again translates the whole window,
// including the settings page and the status line.
void TubeCutWindow::setTexts() {
    setWindowTitle(builtIn("Taglio Tubi"));
    pages_->setTabText(0, builtIn("Scelta tagli"));
    pages_->setTabText(1, builtIn("Vista"));
    pages_->setTabText(2, builtIn("Impostazioni"));
    rectangleButton->setText(builtIn("Rettangolo"));
    for (const auto& [action, text] : actions_)
        action->setText(builtIn(text));
    viewHints_->setText(builtIn("Mouse sinistro: Ruota") + QStringLiteral("    ") +
                        builtIn("Rotella mouse: Zoom") + QStringLiteral("    ") +
                        builtIn("Mouse destro: Pan"));
    settingsPage_->setTexts();
    showCurrentCut();
}

void TubeCutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The settings are read from the file at start-up, after the form was made.
    settingsPage_->refresh();
    // Only the first showing builds the tube. Clearing both flags first means a later tab change
    // does not treat the freshly read settings as edits and clear the cuts.
    if (!formInit) {
        formInit = true;
        ParameterChanged = false;
        diameterChanged_ = false;
        SetupTube();
    }
}

void TubeCutWindow::done(int result) {
    // What the operator typed is taken as leaving its field would; a setting
    // shown as it was read (a diameter of 0 from an older file) does not hold
    // the window: "Genera" and the cuts refuse it where it matters.
    for (TPBNumEdit* field : settingsPage_->findChildren<TPBNumEdit*>()) {
        // Only fields the operator changed are committed. The first refusal shows its field and
        // returns before QDialog::done, so the window stays open.
        if (field->isModified() && !field->commit()) {
            field->showRefusal();
            return;
        }
    }
    QDialog::done(result);
}

void TubeCutWindow::SetupTube() {
    // When no tube results, the view keeps the tube it already had.
    if (const auto tube = tube::SetupTube(settings_.DiametroTubo, settings_.Lunghezzatubo))
        GLViewer->setTube(*tube);
}

void TubeCutWindow::pageChanged() {
    // For example, changing the diameter from 50 to 60 and switching tabs clears every cut, while
    // changing only the length rebuilds the tube and keeps them.
    if (!ParameterChanged)
        return;
    // Cuts built for another diameter no longer lie on the tube; a new length
    // or height leaves them as they are.
    if (diameterChanged_)
        cuts_.clearpaths();
    ParameterChanged = false;
    diameterChanged_ = false;
    SetupTube();
    // The view is refreshed and the actions re-enabled, so cleared cuts also disable "Genera" and
    // "Elimina tutto".
    cutsEdited();
}

void TubeCutWindow::showCurrentCut() {
    // The cell number indexes TipiDiTaglio directly, and no cell gives an empty status.
    const auto cell = catalogue_->currentCut();
    // The names' entries are in the catalogues, though not marked in the table.
    statusLabel->setText(cell ? builtIn(TipiDiTaglio[static_cast<size_t>(*cell)]) : QString());
}

QString TubeCutWindow::statusText() const {
    return statusLabel->text();
}

// The lookup is linear by object name; updateActions uses the result without a null check, so its
// names must match kActions.
QAction* TubeCutWindow::action(const char* name) const {
    for (const auto& [a, text] : actions_)
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

TubeDimensions TubeCutWindow::tubeDimensions() const {
    // The tube is described by its radius, half the set diameter, and the two support dimensions.
    return {settings_.DiametroTubo / 2, settings_.DimSupX, settings_.DimSupY};
}

bool TubeCutWindow::startCut() {
    // The view page is shown even when the size is refused, so the warning appears over the view.
    pages_->setCurrentWidget(viewPage_);
    // Both sizes must be positive; a 0 read from the settings file is refused here, not when the
    // window closes.
    if (settings_.DiametroTubo > 0 && settings_.Lunghezzatubo > 0)
        return true;
    dialogs_.warning(builtIn("Taglio Tubi"),
                     builtIn("Il diametro e la lunghezza del tubo devono essere maggiori di zero "
                        "(pagina Impostazioni)."));
    return false;
}

void TubeCutWindow::pickCell(int cell) {
    // The range check comes before startCut in the ||, so an out-of-range cell neither switches
    // page nor warns.
    if (cell < 0 || cell >= kCatalogueCells || !startCut())
        return;
    const CatalogueCell c = catalogueCell(cell);
    // Saddle, hole and rectangle windows get the tube radius to prepare their fields, together
    // with the angle the cell shows where there is one.
    const double r = settings_.DiametroTubo / 2;
    // Each case copies only the values its dialog asks for; the others keep CellValues' defaults.
    // "Annulla" returns without adding a cut.
    CellValues v;
    switch (c.dialog) {
    case CutDialog::PositionOnly:
        if (!runDialog_(*positionOnlyWindow_))
            return;
        v.positionX = positionOnlyWindow_->values.positionX.value;
        break;
    case CutDialog::Saddle:
        saddleWindow_->prepare(r, c.angleShown);
        if (!runDialog_(*saddleWindow_))
            return;
        v.positionX = saddleWindow_->values.positionX.value;
        v.diameter = saddleWindow_->values.baseDiameter.value;
        v.offset = saddleWindow_->values.offset.value;
        v.angle = saddleWindow_->values.angle.value;
        break;
    case CutDialog::PipeHole:
        holeWindow_->prepare(r, c.angleShown);
        if (!runDialog_(*holeWindow_))
            return;
        v.positionX = holeWindow_->values.positionX.value;
        v.diameter = holeWindow_->values.upperDiameter.value;
        v.offset = holeWindow_->values.offset.value;
        v.angle = holeWindow_->values.angle.value;
        v.deform = holeWindow_->values.deform.value;
        break;
    case CutDialog::Elbow:
        if (!runDialog_(*elbowWindow_))
            return;
        v.positionX = elbowWindow_->values.positionX.value;
        v.angle = elbowWindow_->values.angle.value;
        break;
    // No cut is built from a cell for this dialog kind; rectangles come in through rectangleClick.
    case CutDialog::RectangularWindow:
        return;
    }
    // The cell number still chooses the cut kind in buildCell; the dialog kind only chose which
    // values to ask for.
    addCut(buildCell(cell, v, tubeDimensions()));
}

void TubeCutWindow::rectangleClick() {
    if (!startCut())
        return;
    const double r = settings_.DiametroTubo / 2;
    rectangleWindow_->prepare(r);
    if (!runDialog_(*rectangleWindow_))
        return;
    addCut(buildRectangle(rectangleWindow_->values, r));
}

void TubeCutWindow::addCut(CutResult result) {
    // A message shows as information when a cut came with it and as a warning when none was built.
    if (!result.message.empty()) {
        const QString text = QString::fromStdString(result.message);
        if (result.cut)
            dialogs_.information(builtIn("Taglio Tubi"), text);
        else
            dialogs_.warning(builtIn("Taglio Tubi"), text);
    }
    if (result.cut)
        cuts_.add(std::move(*result.cut));
    // The view and actions are refreshed even when no cut was built.
    cutsEdited();
}

void TubeCutWindow::cutsEdited() {
    GLViewer->cutsChanged();
    updateActions();
}

void TubeCutWindow::updateActions() {
    // The five actions on the selected cut need an editable selection; clearing everything and
    // "Genera" only need cuts to generate from.
    const bool selected = cuts_.canEditSelection();
    for (const char* name : {"Elimina", "Duplica", "Ruota", "Direzione", "Posizione"})
        action(name)->setEnabled(selected);
    action("Eliminatutto")->setEnabled(cuts_.canGenerate());
    action("Genera")->setEnabled(cuts_.canGenerate());
}

void TubeCutWindow::EliminaExecute() {
    cuts_.RemovePath();
    cutsEdited();
}

void TubeCutWindow::editSelection(QDialog& dialog, const std::function<void(const CutPath&)>& prepare,
                             const std::function<void()>& apply) {
    // Without a selection nothing is shown and cutsEdited is not called.
    if (!cuts_.selection())
        return;
    // prepare fills the dialog from the selected path before it shows, so the dialog starts from
    // that cut's current values.
    prepare(cuts_.path(*cuts_.selection()));
    if (runDialog_(dialog))
        apply();
    // The marker is placed again even after "Annulla".
    cutsEdited();
}

void TubeCutWindow::PosizioneExecute() {
    // setPosition takes the dialog's value either as the new position or, with `relative`, as an
    // offset; "Duplica" below uses the same window and values for the copy.
    editSelection(
        *positionWindow_, [this](const CutPath& p) { positionWindow_->prepare(p.xPosition); },
        [this] { cuts_.setPosition(positionWindow_->values.positionX.value, positionWindow_->values.relative); });
}

void TubeCutWindow::DuplicaExecute() {
    editSelection(
        *positionWindow_, [this](const CutPath& p) { positionWindow_->prepare(p.xPosition); },
        [this] { cuts_.duplicate(positionWindow_->values.positionX.value, positionWindow_->values.relative); });
}

void TubeCutWindow::RuotaExecute() {
    // The dialog opens on the cut's current rotation and applies the angle given.
    editSelection(
        *cutRotationWindow_, [this](const CutPath& p) { cutRotationWindow_->prepare(p.rotation); },
        [this] { cuts_.setRotation(cutRotationWindow_->angle.value); });
}

void TubeCutWindow::DirezioneExecute() {
    // The dialog is set from the list's current direction, and apply hands back its left() answer.
    editSelection(
        *cutDirectionWindow_, [this](const CutPath&) { cutDirectionWindow_->setRight(cuts_.directionIsRight()); },
        [this] { cuts_.setDirection(cutDirectionWindow_->left()); });
}

void TubeCutWindow::EliminatuttoExecute() {
    // With no cuts there is nothing to ask about, so no question is shown.
    if (!cuts_.canGenerate())
        return;
    if (dialogs_.askYesNo(DialogService::Icon::Information, builtIn("Cancella i percorsi"),
                          builtIn(kClearAllQuestion)))
        cuts_.clearpaths();
    // The view is refreshed whether or not the operator agreed.
    cutsEdited();
}

void TubeCutWindow::generateClick() {
    // Every field of the window first, the settings page's too when it is
    // not shown: the program is made only of values the fields took.
    if (!cuts_.canGenerate() || !commitNumberFields(this))
        return;
    // The radius comes from the view's tube, the one the cuts were built on, rather than from the
    // settings again.
    const TubeGCodeSettings s{settings_, host_.AAxisAlong(), GLViewer->tube().radius};
    // The text is kept so that generatedProgram() returns the last "Genera".
    generatedProgram_ = QString::fromStdString(generateTubeProgramText(cuts_, s));
    host_.appendToEditor(generatedProgram_);
}

} // namespace sparvel::tube
