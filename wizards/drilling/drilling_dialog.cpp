/*
 * Provides the layout and behaviour shared by the drilling wizards. The constructor builds three
 * columns (geometry and options, machining fields, then preview and exclusion list) with the
 * buttons below them. A wizard's constructor adds its geometry rows and then calls
 * finishCreation(), which translates the texts, fills the modes and tools and shows the options of
 * the first mode. Generation commits the typed fields, runs the wizard's checks, shows the
 * warnings and stops at an error. Otherwise it builds the program, emits the program text and
 * closes the dialog. The preview box shows a help picture while the pointer is over a watched
 * field, and the wizard's preview otherwise.
 */
#include "wizards/drilling/drilling_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "config/typed_number.h"
#include "platform/numbers.h"
#include "ui_base/kit/num_edit.h"
#include "wizards/drilling/preview_box.h"

namespace sparvel::drilling {

namespace {

// Gives the tool list T1 to T256.
constexpr int kToolCount = 256;

// The combo index is cast straight to DrillingMode, so this order must match the enum's values.
// The names are only marked here and translated with tr() when used.
const char* const kModeNames[] = {QT_TR_NOOP("Simple (G81)"), QT_TR_NOOP("Pause (G82)"),
                                  QT_TR_NOOP("Increment (G83)"), QT_TR_NOOP("Chip Break"),
                                  QT_TR_NOOP("Milled")};

} // namespace

DrillingDialog::DrillingDialog(QWidget* parent, const char* depthName, const char* depthLabel)
    : QDialog(parent) {
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    geometry_ = new QGroupBox(this);
    geometryForm_ = new QFormLayout(geometry_);
    left->addWidget(geometry_);
    // Creates options_, so it must run before options_ is added to the layout.
    buildOptions();
    left->addWidget(options_);
    left->addStretch();
    columns->addLayout(left);

    // Creates machining_ and the fields that the connections and watchHelp calls below use.
    buildMachiningFields(depthName, depthLabel);
    auto* middle = new QVBoxLayout;
    middle->addWidget(machining_);
    coolant_ = new QCheckBox(this);
    coolant_->setObjectName("Coolant");
    middle->addWidget(coolant_);
    middle->addStretch();
    columns->addLayout(middle);

    auto* right = new QVBoxLayout;
    paintBox_ = new PreviewBox(this);
    paintBox_->setObjectName("PaintBox1");
    // Each repaint of the box calls back into paintBox().
    paintBox_->setPainter([this](QPainter& p) { paintBox(p); });
    right->addWidget(paintBox_);
    holesLabel_ = new QLabel(this);
    right->addWidget(holesLabel_);
    excludeLabel_ = new QLabel(this);
    right->addWidget(excludeLabel_);
    holeList_ = new QListWidget(this);
    holeList_->setObjectName("CBHoles");
    holeList_->setUniformItemSizes(true);
    // The list takes the preview box's width as it is at construction.
    holeList_->setFixedWidth(paintBox_->width());
    right->addWidget(holeList_, 1);
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    generate_ = new QPushButton(this);
    generate_->setObjectName("Button2");
    // Makes Enter trigger generation.
    generate_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("Cancel");
    buttons->addWidget(generate_);
    buttons->addWidget(cancel_);

    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns, 1);
    whole->addLayout(buttons);

    connect(generate_, &QPushButton::clicked, this, &DrillingDialog::generateClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(toolButton_, &QPushButton::clicked, this, &DrillingDialog::toolDiameterClick);
    connect(gMode_, &QComboBox::currentIndexChanged, this, &DrillingDialog::GModeChange);
    // Checking or unchecking a hole redraws the preview, so that excluded holes show at once.
    connect(holeList_, &QListWidget::itemChanged, this, &DrillingDialog::redraw);

    watchHelp(retract_, HelpSafeHeight);
    watchHelp(depth_, HelpDepth);
    watchHelp(increment_, HelpIncrement);
    watchHelp(holeDiameter_, HelpHoleDiameter);
    watchHelp(toolButton_, HelpToolDiameter);
    watchHelp(overlap_, HelpOverlap);
}

// Must run from the wizard's constructor: it calls retranslateGeometry() and redraw(), which reach
// the wizard's overrides only once the wizard's own part exists.
void DrillingDialog::finishCreation() {
    retranslateUi();
    FillModes();
    FillTools();
    // drillingOptions() reads index 0 as G98 and any other index as G99.
    rMode_->setCurrentIndex(static_cast<int>(RetractMode::G99));
    // Shows the option rows of the mode that FillModes() selected.
    GModeChange();
}

TPBNumEdit* DrillingDialog::number(const char* name, int decimals, double min, double max,
                                   double value) {
    auto* field = new TPBNumEdit(NumberField{decimals, min, max}, this);
    field->setObjectName(name);
    // The value is set after the limits, which the NumberField carries.
    field->setValue(value);
    field->setMinimumWidth(90);
    return field;
}

TPBNumEdit* DrillingDialog::count(const char* name, int min, int max, int value) {
    return number(name, 0, min, max, value);
}

// Zero margins keep the pair aligned with single fields, and equal stretch gives each half the
// same width.
QWidget* DrillingDialog::pair(QWidget* first, QWidget* second) {
    auto* both = new QWidget(this);
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return both;
}

QLabel* DrillingDialog::addRow(QFormLayout* form, const char* label, QWidget* field) {
    auto* text = new QLabel(this);
    // The buddy lets the label's shortcut move focus to the field.
    text->setBuddy(field);
    // Stores the untranslated source text so retranslateUi() can set it again; the label stays
    // empty until then.
    labels_.emplace_back(text, label);
    form->addRow(text, field);
    return text;
}

QLabel* DrillingDialog::addGeometryRow(const char* label, QWidget* field) {
    return addRow(geometryForm_, label, field);
}

void DrillingDialog::buildMachiningFields(const char* depthName, const char* depthLabel) {
    machining_ = new QGroupBox(this);
    machiningForm_ = new QFormLayout(machining_);
    const auto row = [this](const char* label, QWidget* field) {
        addRow(machiningForm_, label, field);
    };
    // Limits of 0 and 0 leave depth, safe height, increment and hole diameter unbounded.
    depth_ = number(depthName, 3, 0, 0, 5);
    retract_ = number("retract", 3, 0, 0, 2);
    feed_ = number("feed", 3, 0, 500000, 100);
    spindlespeed_ = number("spindlespeed", 3, 0, 500000, 1000);
    row(depthLabel, depth_);
    row(QT_TR_NOOP("Safe Height:"), retract_);
    row(QT_TR_NOOP("Feed:"), feed_);
    row(QT_TR_NOOP("Spindle speed:"), spindlespeed_);

    toolid_ = new QComboBox(this);
    toolid_->setObjectName("toolid");
    toolButton_ = new QPushButton(QStringLiteral("Ø"), this);
    toolButton_->setObjectName("SpeedButton1");
    toolButton_->setFixedWidth(32);
    row(QT_TR_NOOP("Tool:"), pair(toolid_, toolButton_));

    rMode_ = new QComboBox(this);
    rMode_->setObjectName("RMode");
    // The order G98, G99 is what drillingOptions() relies on.
    rMode_->addItems({QStringLiteral("G98"), QStringLiteral("G99")});
    row(QT_TR_NOOP("Retract mode:"), rMode_);
    gMode_ = new QComboBox(this);
    gMode_->setObjectName("GMode");
    row(QT_TR_NOOP("Mode:"), gMode_);
}

void DrillingDialog::buildOptions() {
    options_ = new QGroupBox(this);
    optionsForm_ = new QFormLayout(options_);
    const auto row = [this](const char* label, QWidget* field) {
        addRow(optionsForm_, label, field);
    };
    pause_ = number("Pause", 3, 0, 1000000, 0.5);
    increment_ = number("Increment", 3, 0, 0, 1);
    holeDiameter_ = number("HoleDiameter", 3, 0, 0, 6);
    // A percentage from 1 to 99, starting at 50.
    overlap_ = count("Overlap", 1, 99, 50);
    orientation_ = new QComboBox(this);
    orientation_->setObjectName("Orientation");
    // drillingOptions() reads index 1 as CCW and any other index as CW.
    orientation_->addItems({QStringLiteral("CW"), QStringLiteral("CCW")});
    velTuffo_ = number("VelTuffo", 3, 0, 500000, 50);
    row(QT_TR_NOOP("Pause (s):"), pause_);
    row(QT_TR_NOOP("Increment:"), increment_);
    row(QT_TR_NOOP("Hole diameter:"), holeDiameter_);
    row(QT_TR_NOOP("Overlap (%):"), overlap_);
    row(QT_TR_NOOP("Orientation:"), orientation_);
    row(QT_TR_NOOP("Plunge feed:"), velTuffo_);
}

void DrillingDialog::retranslateUi() {
    for (const auto& [label, source] : labels_)
        label->setText(tr(source));
    machining_->setTitle(tr("Drilling"));
    options_->setTitle(tr("Options"));
    coolant_->setText(tr("Use coolant"));
    excludeLabel_->setText(tr("Exclude holes:"));
    generate_->setText(tr("Generate code"));
    cancel_->setText(tr("Cancel"));
    // The selection stays; FillModes, which the configuration calls, resets it.
    for (int mode = 0; mode < gMode_->count() && mode < int(std::size(kModeNames)); ++mode)
        gMode_->setItemText(mode, tr(kModeNames[mode]));
    // The wizard's own texts come after the shared ones, and the preview is redrawn last.
    retranslateGeometry();
    redraw();
}

void DrillingDialog::changeEvent(QEvent* event) {
    // Qt sends this when a new translator is installed.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void DrillingDialog::FillModes() {
    // Clearing drops the index to -1 and firing currentIndexChanged runs GModeChange(). That is
    // why the readers of the index clamp it to 0.
    gMode_->clear();
    for (const char* name : kModeNames)
        gMode_->addItem(tr(name));
    gMode_->setCurrentIndex(0);
}

void DrillingDialog::FillTools() {
    toolid_->clear();
    // Index 0 is T1; drillingOptions() stores the index, not the tool number.
    for (int t = 1; t <= kToolCount; ++t)
        toolid_->addItem(QStringLiteral("T%1").arg(t));
    toolid_->setCurrentIndex(0);
}

void DrillingDialog::GModeChange() {
    const ModeOptions shown =
        optionsOf(static_cast<DrillingMode>(std::max(0, gMode_->currentIndex())));
    // setRowVisible hides the label together with the field.
    optionsForm_->setRowVisible(pause_, shown.pause);
    optionsForm_->setRowVisible(increment_, shown.increment);
    for (QWidget* field :
         std::initializer_list<QWidget*>{holeDiameter_, overlap_, orientation_, velTuffo_})
        optionsForm_->setRowVisible(field, shown.milling);
}

DrillingOptions DrillingDialog::drillingOptions() const {
    DrillingOptions o;
    o.mode = static_cast<DrillingMode>(std::max(0, gMode_->currentIndex()));
    o.toolIndex = std::max(0, toolid_->currentIndex());
    o.retractMode = rMode_->currentIndex() == 0 ? RetractMode::G98 : RetractMode::G99;
    o.depth = depth_->value();
    o.safeHeight = retract_->value();
    o.feed = feed_->value();
    o.spindleSpeed = spindlespeed_->value();
    o.pause = pause_->value();
    o.increment = increment_->value();
    o.holeDiameter = holeDiameter_->value();
    o.overlapPercent = static_cast<int>(overlap_->value());
    o.orientation =
        orientation_->currentIndex() == 1 ? drilling::Orientation::CCW : drilling::Orientation::CW;
    o.plungeFeed = velTuffo_->value();
    o.coolant = coolant_->isChecked();
    // The tool diameter comes from the Ø box, not from a field.
    o.toolDiameter = ToolDiameter;
    return o;
}

void DrillingDialog::fillHoleList(int64_t holes) {
    {
        // Blocks itemChanged so that filling the list does not redraw once per item; a single
        // redraw follows.
        const QSignalBlocker quiet(holeList_);
        holeList_->clear();
        // A count above kMaxGridHoles leaves the list empty. drilledHoleCount() is then 0, and the
        // checks stop generation.
        if (holes <= kMaxGridHoles) {
            for (int64_t k = 1; k <= holes; ++k) {
                auto* item = new QListWidgetItem(QString::number(k), holeList_);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
        }
        if (holeList_->count() > 0)
            holeList_->setCurrentRow(0);
    }
    redraw();
}

std::vector<bool> DrillingDialog::checkedHoles() const {
    // Entry k belongs to the hole labelled k + 1.
    std::vector<bool> checked(static_cast<size_t>(holeList_->count()));
    for (int k = 0; k < holeList_->count(); ++k)
        checked[static_cast<size_t>(k)] = holeList_->item(k)->checkState() == Qt::Checked;
    return checked;
}

int64_t DrillingDialog::drilledHoleCount() const {
    const auto checked = checkedHoles();
    return std::count(checked.begin(), checked.end(), true);
}

void DrillingDialog::redraw() {
    // Calls that arrive before the constructor has created the preview box are ignored.
    if (!paintBox_)
        return;
    previewChanged();
    // Schedules a repaint; the painting itself happens in paintBox().
    paintBox_->update();
}

DialogService& DrillingDialog::service() {
    // An injected service takes precedence. Otherwise a QtDialogService over this dialog is
    // created on first use and kept.
    if (service_)
        return *service_;
    if (!ownService_)
        ownService_ = std::make_unique<QtDialogService>(this);
    return *ownService_;
}

void DrillingDialog::setDialogService(DialogService* service) {
    // Passing nullptr goes back to the dialog's own message boxes.
    service_ = service;
}

void DrillingDialog::generateClick() {
    // What is typed in a field counts, and a refused text keeps the dialog open.
    if (!commitNumberFields(this))
        return;
    const DrillingOptions options = drillingOptions();
    for (const CheckMessage& m : checks(drilledHoleCount(), options)) {
        const QString text = QString::fromStdString(m.text);
        // Each warning waits for the operator's OK, and the loop then goes on to the next message.
        if (m.kind == CheckMessage::Kind::OverlapWarning) {
            service().question(DialogService::Icon::Question, tr("Warning. Overlapped holes"), text,
                              QMessageBox::Ok);
            continue;
        }
        // The dialog stays open with the operator's values.
        service().warning(tr("Error"), text);
        return;
    }
    // Code is kept so that code() returns the last program. The excluded holes are passed along as
    // the flags of checkedHoles().
    Code = drillingProgram(kind(), withChecks(holePoints(), checkedHoles()), options);
    emit programGenerated(QString::fromStdString(programText(Code)));
    // Closes the dialog only after the text has been handed out through the signal.
    accept();
}

void DrillingDialog::toolDiameterClick() {
    const ToolDiameterTexts texts = toolDiameterTexts();
    // Offers the current diameter with two decimals; a cancel leaves it unchanged.
    const std::optional<QString> answer = service().textInput(
        texts.caption, texts.prompt, QString::fromStdString(formatFixed(ToolDiameter, 2)));
    if (!answer)
        return;
    const std::optional<double> value = readTypedNumber(answer->toStdString());
    // A tool of no width would mill a hole with spiral turns of no width,
    // endlessly: it is refused like any text that is not a diameter.
    if (!value || *value == 0) {
        service().information(texts.caption, *answer + texts.invalidSuffix);
        return;
    }
    // The sign is dropped: an answer of "-6" stores 6.
    ToolDiameter = std::fabs(*value);
}

void DrillingDialog::watchHelp(QWidget* field, int picture) {
    helpFields_.emplace_back(field, picture);
    // Hover events are enabled and the events come to eventFilter() of this dialog.
    field->setAttribute(Qt::WA_Hover);
    field->installEventFilter(this);
}

bool DrillingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        for (const auto& [field, picture] : helpFields_) {
            if (field == watched)
                showHelp(event->type() == QEvent::Enter ? picture : NoHelpPicture);
        }
    }
    // The event goes on to the base class, so the field keeps behaving normally.
    return QDialog::eventFilter(watched, event);
}

void DrillingDialog::showHelp(int picture) {
    // An unchanged picture skips the redraw.
    if (CurrentHelpImage == picture)
        return;
    CurrentHelpImage = picture;
    redraw();
}

void DrillingDialog::paintBox(QPainter& painter) {
    QFont font = painter.font();
    // Both the help pictures and the preview draw in a 6-point font.
    font.setPointSize(6);
    painter.setFont(font);
    // A negative value means no help picture, so the wizard's preview is drawn.
    if (CurrentHelpImage >= 0)
        drawHelpPicture(painter, CurrentHelpImage);
    else
        paintPreview(painter);
}

} // namespace sparvel::drilling
