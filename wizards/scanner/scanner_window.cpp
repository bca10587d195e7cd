/*
 * A tool window where the operator sets the scan dimensions, resolutions and output file, starts
 * the board scan, and from which the received points are later saved. Every field edit stores all
 * values in the registry and refreshes the volume shown and the points estimate. Scan commits and
 * checks the fields, builds the plan, keeps the settings, offset, file and start time the run
 * uses, starts the board and closes the window. While the board scans, the host feeds
 * AddPointsToScan and NewAcquiredSample and reads overlay; SaveScan writes the files once, logs
 * the end and the maintenance work, and sets the status back to idle. The status goes to preparing
 * when the window is shown, to scanning at the start, and back to idle on an ordinary close or
 * after saving.
 */
#include "wizards/scanner/scanner_window.h"

#include "platform/qt/catalogue_translator.h"
#include "ui_base/kit/num_edit.h"
#include "ui_base/scene/scan_points.h"
#include "wizards/scanner/scan_mesh.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>
#include <stdexcept>
#include <utility>

namespace sparvel::scanner {
namespace {

// The scan button is checked again every 250 ms, since whether the host allows a scan can change
// without any signal here.
constexpr int kActionRefreshMs = 250;
// Turns the elapsed milliseconds into days for the maintenance record.
constexpr double kMsPerDay = 86400000.0;

TPBNumEdit* numberField(const char* name, double min, double max, QWidget* parent) {
    // Three decimals, within the given lower and upper bounds.
    auto* f = new TPBNumEdit(NumberField{3, min, max}, parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setMinimumWidth(110);
    return f;
}

} // namespace

ScannerWindow::ScannerWindow(ScannerContext context, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ctx_(context) {
    setObjectName("FScansione");
    auto* top = new QVBoxLayout(this);

    dimGroup_ = new QGroupBox(this);
    auto* dimForm = new QFormLayout(dimGroup_);
    dimX_ = numberField("ScanDimX", 0, 10000, dimGroup_);
    dimY_ = numberField("ScanDimY", 0, 10000, dimGroup_);
    dimZ_ = numberField("ScanDimZ", 0, 0, dimGroup_); // no limits of its own
    TPBNumEdit* dims[] = {dimX_, dimY_, dimZ_};
    for (int i = 0; i < 3; ++i) {
        dimGroupLabels_[i] = new QLabel(dimGroup_);
        dimForm->addRow(dimGroupLabels_[i], dims[i]);
    }
    resGroup_ = new QGroupBox(this);
    auto* resForm = new QFormLayout(resGroup_);
    resX_ = numberField("ScanResX", 0, 1000, resGroup_);
    resY_ = numberField("ScanResY", 0, 1000, resGroup_);
    TPBNumEdit* res[] = {resX_, resY_};
    for (int i = 0; i < 2; ++i) {
        resGroupLabels_[i] = new QLabel(resGroup_);
        resForm->addRow(resGroupLabels_[i], res[i]);
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(dimGroup_);
    groups->addWidget(resGroup_);
    top->addLayout(groups);

    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    top->addWidget(hint_);

    auto* fileRow = new QHBoxLayout;
    fileCaption_ = new QLabel(this);
    fileName_ = new QLabel(this);
    fileName_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fileName_->setMinimumWidth(260);
    fileName_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    chooseFile_ = new QPushButton(this);
    chooseFile_->setFixedWidth(32);
    fileRow->addWidget(fileCaption_);
    fileRow->addWidget(fileName_, 1);
    fileRow->addWidget(chooseFile_);
    top->addLayout(fileRow);

    maxPointsLabel_ = new QLabel(this);
    top->addWidget(maxPointsLabel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    scan_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    buttons->addWidget(scan_);
    buttons->addWidget(cancel_);
    top->addLayout(buttons);

    // The stored settings fill the fields before the handlers are connected, so these calls reach
    // no handler of this window.
    const TScannerSettings& s = ctx_.registry.scanner;
    dimX_->setValue(s.ScanDimX);
    dimY_->setValue(s.ScanDimY);
    dimZ_->setValue(s.ScanDimZ);
    resX_->setValue(s.ScanResX);
    resY_->setValue(s.ScanResY);
    for (TPBNumEdit* f : {dimX_, dimY_, dimZ_, resX_, resY_})
        connect(f, &TPBNumEdit::valueChanged, this, [this] {
            // Every change writes all five values back, so the registry always holds what the
            // fields show.
            ctx_.registry.scanner = settingsFromFields();
            UpdateScanVolume();
        });
    connect(chooseFile_, &QPushButton::clicked, this, &ScannerWindow::chooseFileClick);
    connect(scan_, &QPushButton::clicked, this, &ScannerWindow::ScanExecute);
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

    actionTimer_ = new QTimer(this);
    actionTimer_->setInterval(kActionRefreshMs);
    connect(actionTimer_, &QTimer::timeout, this, &ScannerWindow::updateActions);

    retranslate();
    UpdateScanVolume();
    updateActions();
}

ScannerWindow::~ScannerWindow() = default;

void ScannerWindow::retranslate() {
    setWindowTitle(tr("3D scanner"));
    dimGroup_->setTitle(tr("Scanning dimensions"));
    resGroup_->setTitle(tr("Scanning resolution"));
    // Each field named apart, on the screen, in its refusal and to a screen
    // reader: an axis letter alone would name an X size and an X resolution
    // alike.
    const std::pair<TPBNumEdit*, QString> names[] = {
        {dimX_, tr("X scan dimension")}, {dimY_, tr("Y scan dimension")},
        {dimZ_, tr("Z scan dimension")}, {resX_, tr("X resolution")},
        {resY_, tr("Y resolution")}};
    // The labels are listed in the same order as names, so index i pairs each label with its
    // field.
    QLabel* const labels[] = {dimGroupLabels_[0], dimGroupLabels_[1], dimGroupLabels_[2],
                              resGroupLabels_[0], resGroupLabels_[1]};
    for (size_t i = 0; i < std::size(names); ++i) {
        const auto& [field, name] = names[i];
        labels[i]->setText(name);
        field->setCaption(name);
        field->setAccessibleName(name);
    }
    hint_->setText(tr("Move the probe to the lower corner of the scanning volume. Zero the X, Y "
                      "and Z axis, define the scanning dimensions, the scanning resolution and "
                      "choose a file name for data."));
    fileCaption_->setText(tr("File name:"));
    chooseFile_->setText(QStringLiteral("..."));
    scan_->setText(tr("Scan"));
    cancel_->setText(tr("Cancel"));
    // The points estimate text is built with tr, so it is rebuilt in the new language.
    UpdateScanVolume();
}

void ScannerWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(e);
}

TScannerSettings ScannerWindow::settingsFromFields() const {
    return TScannerSettings{dimX_->value(), dimY_->value(), dimZ_->value(), resX_->value(),
                            resY_->value()};
}

void ScannerWindow::UpdateScanVolume() {
    const TScannerSettings s = settingsFromFields();
    // The volume is sent to the host only while the scanner is not idle, that is while preparing
    // or scanning.
    if (ctx_.host.scannerStatus() != TScannerStatus::scsIdle) {
        const TNCPosition o = ctx_.host.currentOffset();
        const TVector3f low{float(o.x), float(o.y), float(o.z)};
        const TVector3f high{float(o.x + s.ScanDimX), float(o.y + s.ScanDimY),
                             float(o.z + s.ScanDimZ)};
        ctx_.host.setScanVolume(std::pair{low, high});
    }
    if (auto n = EstimatePoints(s, ctx_.config.snapshot()->ScanAxis))
        maxPointsLabel_->setText(tr("Max points: ") + QString::number(*n));
    else
        maxPointsLabel_->clear();
}

void ScannerWindow::updateActions() {
    // Scanning needs both an output file and the host's permission.
    scan_->setEnabled(!OutputFilename_.isEmpty() && ctx_.host.scanAllowed());
}

void ScannerWindow::showFileName() {
    // Five pixels are left as margin; eliding the middle keeps the start of the path and the file
    // name visible, and the tooltip shows it whole.
    const int width = std::max(0, fileName_->width() - 5);
    fileName_->setText(fileName_->fontMetrics().elidedText(OutputFilename_, Qt::ElideMiddle, width));
    fileName_->setToolTip(OutputFilename_);
}

void ScannerWindow::setOutputFilename(const QString& name) {
    OutputFilename_ = name;
    showFileName();
    updateActions();
}

void ScannerWindow::chooseFileClick() {
    // The dialog opens in the folder remembered from the last choice.
    QString name = ctx_.dialogs.saveFileName(
        tr("3D scanner"), QString::fromStdString(ctx_.registry.globals.SaveDialogScanID),
        tr("File STL (*.stl)"));
    if (name.isEmpty())
        return;
    // A name ending in ".asc" would make the mesh overwrite the point file.
    const QString suffix = QFileInfo(name).suffix();
    // "scan" becomes "scan.stl" and "scan.asc" becomes "scan.asc.stl"; any other suffix is kept as
    // typed.
    if (suffix.isEmpty() || suffix.compare(QStringLiteral("asc"), Qt::CaseInsensitive) == 0)
        name += QStringLiteral(".stl");
    // The chosen folder is remembered for the next dialog.
    ctx_.registry.globals.SaveDialogScanID = QFileInfo(name).absolutePath().toStdString();
    setOutputFilename(name);
}

void ScannerWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Cleared so that an ordinary close of this showing sets the status back to idle.
    closedByScan_ = false;
    // Opened again while the board scans: the scan keeps its state.
    if (ctx_.host.scannerStatus() != TScannerStatus::scsScanning)
        ctx_.host.setScannerStatus(TScannerStatus::scsPreparing);
    UpdateScanVolume();
    const TScannerSettings s = settingsFromFields();
    const TNCPosition o = ctx_.host.currentOffset();
    // The view centres on the middle of the scan volume.
    ctx_.host.setCameraTarget({float(o.x + s.ScanDimX / 2), float(o.y + s.ScanDimY / 2),
                               float(o.z + s.ScanDimZ / 2)});
    if (FirstShow && parentWidget()) {
        const QRect main = parentWidget()->frameGeometry();
        // On the first showing the window's right edge lines up with the main window's, 25 px
        // below its top.
        move(main.right() + 1 - frameGeometry().width(), main.top() + 25);
    }
    FirstShow = false;
    showFileName();
    updateActions();
    actionTimer_->start();
    // Opened from the main window's menu, the window takes the keys at once:
    // the first size field, or the field the operator left last time.
    if (focusWidget() == nullptr)
        dimX_->setFocus(Qt::OtherFocusReason);
    // Deferred until the show is complete, so raising and activating act on the window as shown.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

void ScannerWindow::keyPressEvent(QKeyEvent* e) {
    // Only Escape with no modifier closes; other keys go on to QWidget.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ScannerWindow::closeEvent(QCloseEvent* e) {
    // The scan button is not rechecked while the window is hidden.
    actionTimer_->stop();
    // After a scan started from here, or while the board scans, the status and the volume stay as
    // they are.
    if (!closedByScan_ && ctx_.host.scannerStatus() != TScannerStatus::scsScanning) {
        ctx_.host.setScannerStatus(TScannerStatus::scsIdle);
        ctx_.host.setScanVolume(std::nullopt);
    }
    QWidget::closeEvent(e);
}

std::optional<ScanSteps> ScannerWindow::CheckValues() {
    const ScanCheckResult r =
        scanner::CheckValues(settingsFromFields(), *ctx_.config.snapshot(),
                             ctx_.host.currentOffset());
    if (r.failure) {
        // The failure's source texts are translated only now, for the message box.
        ctx_.dialogs.warning(qtr(r.failure->caption), qtr(r.failure->text));
        return std::nullopt;
    }
    if (r.askLargeMoves &&
        !ctx_.dialogs.askYesNo(DialogService::Icon::Warning, tr("Warning"),
                               qtr(kLargeMovesQuestion)))
        return std::nullopt;
    return r.steps;
}

bool ScannerWindow::startOnBoard(const ScanStart& p) {
    std::string refusal;
    try {
        // One stretch under the board lock: nobody talks to the board between
        // the set-up and the start, and the answer read is the start's own.
        BoardCall call(ctx_.state);
        ctx_.controller.Start3DScan(p.scanAxis, p.approach, p.detach, p.origx, p.origy, p.origz,
                                    p.maxZ, p.xstep, p.ystep, p.zstep45, p.xcount, p.ycount);
        // The connection and the error number are read inside the same lock as the start, after
        // the call.
        if (!ctx_.state.USBConnected)
            refusal = _("The controller is not connected.");
        else if (call.info()->ErrNo != ER_NONE)
            refusal = _("The controller refused the scan.");
    } catch (const std::range_error&) {
        // A std::range_error raised anywhere in the call becomes this refusal.
        refusal = _("A scan value is out of the controller's range.");
    }
    if (refusal.empty())
        return true;
    ctx_.dialogs.warning(tr("3D scanner"), tr("The scan did not start.") + " " +
                                               QString::fromStdString(refusal));
    return false;
}

bool ScannerWindow::ScanExecute() {
    // Pending edits are committed first, so the checks see what the fields show.
    if (!commitNumberFields(this))
        return false;
    const std::optional<ScanSteps> steps = CheckValues();
    if (!steps)
        return false;
    const std::shared_ptr<const ConfigSnapshot> config = ctx_.config.snapshot();
    const TScannerSettings s = settingsFromFields();
    const TNCPosition offset = ctx_.host.currentOffset();

    // Objects of an earlier scan are cleared before the new one begins.
    ctx_.host.ClearScanObjects();
    UpdateScanVolume();
    const ScanStart plan = PlanScan(s, *config, offset, *steps);

    points_.clear();
    ctx_.registry.scanner = s;
    try {
        ctx_.registry.WriteScannerSettings();
    } catch (const std::exception&) {
        // The settings go out again with the next save of the program's settings.
    }
    const uint32_t now = ctx_.clock.tickCountMs();
    // The plan, file, settings and offset are kept for the run, so later edits to the fields
    // change neither its progress nor what is saved.
    plan_ = plan;
    scanFile_ = OutputFilename_.toStdString();
    scanSettings_ = s;
    scanOffset_ = offset;
    rate_.start(now);
    ctx_.host.setScannerStatus(TScannerStatus::scsScanning);
    ctx_.host.setScanPointSize(plan.pointSize);
    ctx_.host.showWorkPage();
    ctx_.log.LogStartScan(s.ScanResX, s.ScanResY, s.ScanDimX, s.ScanDimY, s.ScanDimZ);
    StartScanTime = now;

    if (!startOnBoard(plan)) {
        // Back to choosing values: the window stays open for another try.
        ctx_.host.setScannerStatus(isVisible() ? TScannerStatus::scsPreparing
                                               : TScannerStatus::scsIdle);
        return false;
    }
    // Cleared so that SaveScan writes this run.
    saved_ = false;
    ctx_.host.setShowScannerInfo(true);
    // Set before close, so closeEvent leaves the scanning status and the volume in place.
    closedByScan_ = true;
    close();
    return true;
}

int32_t ScannerWindow::AddPointsToScan(std::span<const TScanDataPoint> block) {
    // The count comes from the scene helper, which adds the block to points_.
    const int32_t added = scene::AddPointsToScan(block, *ctx_.config.snapshot(), points_);
    ctx_.host.drawScanPoints(block);
    return added;
}

void ScannerWindow::NewAcquiredSample(int32_t value) {
    rate_.NewAcquiredSample(value, ctx_.clock.tickCountMs());
}

std::string ScannerWindow::GetSamplesPerHour() {
    return rate_.GetSamplesPerHour(ctx_.clock.tickCountMs());
}

double ScannerWindow::GetPercentDone() const {
    const TPosition pos = ctx_.state.CInfo().Position;
    return PercentDone(plan_.layout, scanSettings_, *ctx_.config.snapshot(), scanOffset_, pos.x,
                       pos.y);
}

ScanOverlay ScannerWindow::overlay() {
    // The samples so far, the rate text and the percentage, read together for the display.
    return {AcquiredSamples(), GetSamplesPerHour(), GetPercentDone()};
}

void ScannerWindow::SaveScan() {
    if (saved_)
        return;
    // Set before the work, so a second call, from queryCloseProgram or the end of the scan,
    // returns at once.
    saved_ = true;
    ctx_.host.showMessage(tr("Generating the mesh"));
    const ScanSaveResult result =
        WriteScanFiles(points_, plan_.layout, scanFile_);
    ctx_.host.showScanMesh(result.mesh);
    if (result.error) {
        ctx_.host.showMessage(QString::fromStdString(*result.error));
        ctx_.dialogs.warning(tr("3D scanner"), QString::fromStdString(*result.error));
    } else {
        ctx_.host.showMessage(tr("File STL successfully saved"));
    }
    ctx_.log.LogEndScan();
    // Elapsed milliseconds over a day's worth: 43200000 ms gives 0.5 days.
    const double days = (ctx_.clock.tickCountMs() - StartScanTime) / kMsPerDay;
    ctx_.maintenance.EndScanWork(plan_.layout.scanAxis, plan_.layout.rowStep,
                                 plan_.layout.columnStep, plan_.layout.rowCount,
                                 plan_.layout.columnCount, days, GetPercentDone() / 100);
    ctx_.host.setShowScannerInfo(false);
    ctx_.host.setScannerStatus(TScannerStatus::scsIdle);
}

bool ScannerWindow::queryCloseProgram() {
    // Nothing to ask once saved or when no scan is running.
    if (saved_ || ctx_.host.scannerStatus() != TScannerStatus::scsScanning)
        return true;
    if (!ctx_.dialogs.askYesNo(DialogService::Icon::Question, tr("3D scanner"),
                               tr("A scan is running. Save the points scanned so far and close "
                                  "the program?")))
        return false;
    // The points received so far are saved before the program is allowed to close.
    SaveScan();
    return true;
}

} // namespace sparvel::scanner
