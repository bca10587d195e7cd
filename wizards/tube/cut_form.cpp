#include "wizards/tube/cut_form.h"
#include "wizards/tube/built_in_text.h"

#include "platform/qt/catalogue_translator.h"
#include "ui/kit/dialog_service.h"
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

TCutForm::TCutForm(CutFormHost& host, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), host_(host), dialogs_(dialogs), settings_(host.pipeCutSettings()),
      runDialog_([](QDialog& d) { return d.exec() == QDialog::Accepted; }),
      FPC1(new TFPC1(this)), FPC2(new TFPC2(this)), FPC3(new TFPC3(this)),
      FPC4(new TFPC4(this)), FPC5(new TFPC5(this)), FPC6(new TFPC6(this)),
      FPC7(new TFPC7(this)), FPC8(new TFPC8(this)) {
    setObjectName(QStringLiteral("CutForm"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    cataloguePage_ = buildCataloguePage();
    viewPage_ = buildViewPage();
    settingsPage_ = new PipeCutSettingsPage(settings_, PageControl1);
    PageControl1->addTab(cataloguePage_, QString());
    PageControl1->addTab(viewPage_, QString());
    PageControl1->addTab(settingsPage_, QString());

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(settingsPage_, &PipeCutSettingsPage::tubeParameterEdited, this, [this](bool diameter) {
        ParameterChanged = true;
        diameterChanged_ = diameterChanged_ || diameter;
    });
    resize(900, 680);
    setTexts();
    ActionList1Update();
}

TCutForm::~TCutForm() = default;

QWidget* TCutForm::buildCataloguePage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    Image1 = new CataloguePicture(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    StatusBar1 = new QLabel(page);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    row->addWidget(StatusBar1, 1);
    Button1 = new QPushButton(page);
    Button1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(Button1);
    layout->addStretch(1);
    layout->addLayout(row);
    connect(Image1, &CataloguePicture::currentCutChanged, this, [this] { showCurrentCut(); });
    connect(Image1, &CataloguePicture::cellPicked, this, &TCutForm::pickCell);
    connect(Button1, &QPushButton::clicked, this, &TCutForm::Button1Click);
    return page;
}

QWidget* TCutForm::buildViewPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    toolBar_ = new QToolBar(page);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolBar_);
    using Handler = void (TCutForm::*)();
    const Handler handlers[] = {&TCutForm::EliminaExecute,    &TCutForm::DuplicaExecute,
                                &TCutForm::RuotaExecute,      &TCutForm::DirezioneExecute,
                                &TCutForm::PosizioneExecute,  &TCutForm::EliminatuttoExecute,
                                &TCutForm::GeneraExecute};
    for (size_t i = 0; i < std::size(kActions); ++i) {
        QAction* a = toolBar_->addAction(QString());
        a->setObjectName(QString::fromLatin1(kActions[i].first));
        connect(a, &QAction::triggered, this, handlers[i]);
        actions_.emplace_back(a, kActions[i].second);
    }
    GLViewer = new TubeView3D(cuts_, page);
    GLViewer->setObjectName(QStringLiteral("GLViewer"));
    layout->addWidget(GLViewer, 1);
    viewHints_ = new QLabel(page);
    layout->addWidget(viewHints_);
    connect(GLViewer, &TubeView3D::selectionChanged, this, &TCutForm::ActionList1Update);
    return page;
}

void TCutForm::setTexts() {
    setWindowTitle(builtIn("Taglio Tubi"));
    PageControl1->setTabText(0, builtIn("Scelta tagli"));
    PageControl1->setTabText(1, builtIn("Vista"));
    PageControl1->setTabText(2, builtIn("Impostazioni"));
    Button1->setText(builtIn("Rettangolo"));
    for (const auto& [action, text] : actions_)
        action->setText(builtIn(text));
    viewHints_->setText(builtIn("Mouse sinistro: Ruota") + QStringLiteral("    ") +
                        builtIn("Rotella mouse: Zoom") + QStringLiteral("    ") +
                        builtIn("Mouse destro: Pan"));
    settingsPage_->setTexts();
    showCurrentCut();
}

void TCutForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The settings may have been read from the file since the last showing.
    settingsPage_->refresh();
    if (!formInit) {
        formInit = true;
        ParameterChanged = false;
        diameterChanged_ = false;
        SetupTube();
    }
}

void TCutForm::SetupTube() {
    if (const auto tube = tube::SetupTube(settings_.DiametroTubo, settings_.Lunghezzatubo))
        GLViewer->setTube(*tube);
}

void TCutForm::PageControl1Change() {
    if (!ParameterChanged)
        return;
    // Cuts built for another diameter no longer lie on the tube; a new length
    // or height leaves them as they are.
    if (diameterChanged_)
        cuts_.clearpaths();
    ParameterChanged = false;
    diameterChanged_ = false;
    SetupTube();
    cutsEdited();
}

void TCutForm::showCurrentCut() {
    const auto cell = Image1->currentCut();
    // The names' entries are in the catalogues, though not marked in the table.
    StatusBar1->setText(cell ? builtIn(TipiDiTaglio[static_cast<size_t>(*cell)]) : QString());
}

QString TCutForm::statusText() const {
    return StatusBar1->text();
}

QAction* TCutForm::action(const char* name) const {
    for (const auto& [a, text] : actions_)
        if (a->objectName() == QLatin1String(name))
            return a;
    return nullptr;
}

TubeDimensions TCutForm::tubeDimensions() const {
    return {settings_.DiametroTubo / 2, settings_.DimSupX, settings_.DimSupY};
}

bool TCutForm::startCut() {
    PageControl1->setCurrentWidget(viewPage_);
    if (settings_.DiametroTubo > 0 && settings_.Lunghezzatubo > 0)
        return true;
    dialogs_.warning(builtIn("Taglio Tubi"),
                     builtIn("Il diametro e la lunghezza del tubo devono essere maggiori di zero "
                        "(pagina Impostazioni)."));
    return false;
}

void TCutForm::pickCell(int cell) {
    if (cell < 0 || cell >= kCatalogueCells || !startCut())
        return;
    const CatalogueCell c = catalogueCell(cell);
    const double r = settings_.DiametroTubo / 2;
    CellValues v;
    switch (c.dialog) {
    case CutDialog::FPC1:
        if (!runDialog_(*FPC1))
            return;
        v.positionX = FPC1->values.positionX.value;
        break;
    case CutDialog::FPC2:
        FPC2->prepare(r, c.angleShown);
        if (!runDialog_(*FPC2))
            return;
        v.positionX = FPC2->values.positionX.value;
        v.diameter = FPC2->values.baseDiameter.value;
        v.offset = FPC2->values.offset.value;
        v.angle = FPC2->values.angle.value;
        break;
    case CutDialog::FPC3:
        FPC3->prepare(r, c.angleShown);
        if (!runDialog_(*FPC3))
            return;
        v.positionX = FPC3->values.positionX.value;
        v.diameter = FPC3->values.upperDiameter.value;
        v.offset = FPC3->values.offset.value;
        v.angle = FPC3->values.angle.value;
        v.deform = FPC3->values.deform.value;
        break;
    case CutDialog::FPC4:
        if (!runDialog_(*FPC4))
            return;
        v.positionX = FPC4->values.positionX.value;
        v.angle = FPC4->values.angle.value;
        break;
    case CutDialog::FPC8:
        return;
    }
    addCut(buildCell(cell, v, tubeDimensions()));
}

void TCutForm::Button1Click() {
    if (!startCut())
        return;
    const double r = settings_.DiametroTubo / 2;
    FPC8->prepare(r);
    if (!runDialog_(*FPC8))
        return;
    addCut(buildRectangle(FPC8->values, r));
}

void TCutForm::addCut(CutResult result) {
    if (!result.message.empty()) {
        const QString text = QString::fromStdString(result.message);
        if (result.cut)
            dialogs_.information(builtIn("Taglio Tubi"), text);
        else
            dialogs_.warning(builtIn("Taglio Tubi"), text);
    }
    if (result.cut)
        cuts_.add(std::move(*result.cut));
    cutsEdited();
}

void TCutForm::cutsEdited() {
    GLViewer->cutsChanged();
    ActionList1Update();
}

void TCutForm::ActionList1Update() {
    const bool selected = cuts_.canEditSelection();
    for (const char* name : {"Elimina", "Duplica", "Ruota", "Direzione", "Posizione"})
        action(name)->setEnabled(selected);
    action("Eliminatutto")->setEnabled(cuts_.canGenerate());
    action("Genera")->setEnabled(cuts_.canGenerate());
}

void TCutForm::EliminaExecute() {
    cuts_.RemovePath();
    cutsEdited();
}

void TCutForm::editSelection(QDialog& dialog, const std::function<void(const CutPath&)>& prepare,
                             const std::function<void()>& apply) {
    if (!cuts_.selection())
        return;
    prepare(cuts_.path(*cuts_.selection()));
    if (runDialog_(dialog))
        apply();
    // The marker is placed again even after "Annulla".
    cutsEdited();
}

void TCutForm::PosizioneExecute() {
    editSelection(
        *FPC6, [this](const CutPath& p) { FPC6->prepare(p.xPosition); },
        [this] { cuts_.setPosition(FPC6->values.positionX.value, FPC6->values.relative); });
}

void TCutForm::DuplicaExecute() {
    editSelection(
        *FPC6, [this](const CutPath& p) { FPC6->prepare(p.xPosition); },
        [this] { cuts_.duplicate(FPC6->values.positionX.value, FPC6->values.relative); });
}

void TCutForm::RuotaExecute() {
    editSelection(
        *FPC7, [this](const CutPath& p) { FPC7->prepare(p.rotation); },
        [this] { cuts_.setRotation(FPC7->angle.value); });
}

void TCutForm::DirezioneExecute() {
    editSelection(
        *FPC5, [this](const CutPath&) { FPC5->setRight(cuts_.directionIsRight()); },
        [this] { cuts_.setDirection(FPC5->left()); });
}

void TCutForm::EliminatuttoExecute() {
    if (!cuts_.canGenerate())
        return;
    if (dialogs_.askYesNo(DialogService::Icon::Information, builtIn("Cancella i percorsi"),
                          builtIn(kClearAllQuestion)))
        cuts_.clearpaths();
    cutsEdited();
}

void TCutForm::GeneraExecute() {
    if (!cuts_.canGenerate() || !commitNumberFields(this))
        return;
    const TubeGCodeSettings s{settings_, host_.AAxisAlong(), GLViewer->tube().radius};
    Memo1 = QString::fromStdString(GeneraExecuteText(cuts_, s));
    host_.appendToEditor(Memo1);
}

} // namespace sparvel::tube
