/*
 * Runs the firmware update from a modal dialog. runUpdate shows both versions and waits for the
 * dialog to close. okClick loads the image from Qt resources and runs a FirmwareUpdater, whose
 * Observer writes status text and progress into the dialog. It then restores the page's observer,
 * shows the updater's messages and closes. UpdateSuccess_ carries the result back to runUpdate,
 * and updating_ keeps Ok and closing from acting during the update.
 */
#include "ui/sd/firmware_update_dialog.h"

#include "platform/clock.h"
#include "platform/update_pacer.h"
#include "ui_base/kit/dialog_service.h"
#include "ui_base/kit/title_width.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// Resources of a static library are registered by hand, outside any namespace.
static void initSdResources() {
    // Q_INIT_RESOURCE declares and calls a function at global scope, hence this sits outside the
    // namespace.
    Q_INIT_RESOURCE(sd_resources);
}

namespace sparvel {

// The status bar and the progress bar as the update reports to them.
class FirmwareUpdateDialog::Observer final : public FirmwareUpdateObserver, public SdTransferObserver {
public:
    explicit Observer(FirmwareUpdateDialog& d) : d_(d) {}
    void status(const std::string& text) override {
        const QString message = QString::fromStdString(text);
        d_.FupdSB->showMessage(message);
        // The dialog is widened to fit and the bar repainted at once, so the text shows before the
        // update's next step.
        d_.fitStatus(message);
        d_.FupdSB->repaint();
    }
    void progressRange(int maximum) override { d_.fwPb->setRange(0, maximum); }
    void progressPosition(int position) override { d_.fwPb->setValue(position); }
    void processMessages() override { QCoreApplication::processEvents(); }

    // The image's copy onto the card, in percent.
    void transferStarted(uint64_t totalBytes) override {
        total_ = totalBytes;
        done_ = 0;
        pacer_.reset();
        d_.fwPb->setRange(0, 100);
        d_.fwPb->setValue(0);
        d_.fwPb->show();
    }
    void transferAdvanced(uint64_t bytes) override {
        done_ += bytes;
        // The copy holds the event loop: the bar moves only when painted here,
        // a few times a second rather than for every chunk.
        if (!pacer_.due(realClock().tickCountMs(), done_ >= total_))
            return;
        // The value is done*100/total, capped at 100; 150 of 600 bytes gives 25. A zero total
        // shows 100 without dividing.
        d_.fwPb->setValue(total_ ? static_cast<int>(std::min<uint64_t>(done_ * 100 / total_, 100))
                                 : 100);
        d_.fwPb->repaint();
    }
    void transferEnded() override {}

private:
    // 200 ms between paints, about five a second.
    static constexpr uint32_t kPaintIntervalMs = 200;
    FirmwareUpdateDialog& d_;
    uint64_t total_ = 0, done_ = 0;
    UpdatePacer pacer_{kPaintIntervalMs};
};

// Fixed-size dialog with only a title and a close button.
FirmwareUpdateDialog::FirmwareUpdateDialog(FirmwareDialogContext context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint),
      ctx_(std::move(context)) {
    setObjectName("TFFwUpdate");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    layout->addWidget(title_);
    auto* versions = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    foundCaption_ = new QLabel(this);
    found_ = new QLabel(this);
    found_->setFont(bold);
    requiredCaption_ = new QLabel(this);
    required_ = new QLabel(this);
    required_->setFont(bold);
    versions->addWidget(foundCaption_, 0, 0);
    versions->addWidget(found_, 0, 1);
    versions->addWidget(requiredCaption_, 1, 0);
    versions->addWidget(required_, 1, 1);
    layout->addLayout(versions);
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    fwPb = new QProgressBar(this);
    fwPb->setObjectName("fwPb");
    fwPb->setRange(0, 100);
    fwPb->setValue(0);
    layout->addWidget(fwPb);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(this);
    okButton->setObjectName("Button1");
    okButton->setDefault(true);
    cancelButton = new QPushButton(this);
    cancelButton->setObjectName("Button2");
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    FupdSB = new QStatusBar(this);
    FupdSB->setObjectName("FupdSB");
    FupdSB->setSizeGripEnabled(false);
    layout->addWidget(FupdSB);
    connect(okButton, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    // runUpdate opens the dialog through showModal, which starts as exec() and can be replaced by
    // another callable.
    showModal = [this] { return exec(); };
    retranslateUi();
}

FirmwareUpdateDialog::~FirmwareUpdateDialog() = default;

std::vector<uint8_t> FirmwareUpdateDialog::firmwareImage() {
    // The static initializer registers the resources once, on the first call. A missing or
    // unreadable image yields an empty vector, which okClick reports.
    static const bool registered = (initSdResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/firmware/image.rom"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

void FirmwareUpdateDialog::retranslateUi() {
    setWindowTitle(tr("Firmware update"));
    fitTitle(*this);
    title_->setText(tr("The firmware must be updated."));
    foundCaption_->setText(tr("Controller Version:"));
    requiredCaption_->setText(tr("Required version:"));
    hint_->setText(
        tr("Please be sure that the SD flash is inserted and press ok to start the update."));
    okButton->setText(tr("Ok"));
    cancelButton->setText(tr("Cancel"));
}

void FirmwareUpdateDialog::fitStatus(const QString& text) {
    // The status bar keeps some pixels on either side of its message.
    constexpr int kMessageMargins = 24;
    // A message 50 px too wide grows the dialog and its minimum width by 50, so the dialog cannot
    // shrink below it.
    const int missing =
        FupdSB->fontMetrics().horizontalAdvance(text) + kMessageMargins - FupdSB->width();
    if (missing > 0) {
        setMinimumWidth(width() + missing);
        resize(width() + missing, height());
    }
}

void FirmwareUpdateDialog::VersionRequired(const QString& current, const QString& required) {
    found_->setText(current);
    required_->setText(required);
}

bool FirmwareUpdateDialog::runUpdate(const std::string& found, const std::string& required) {
    VersionRequired(QString::fromStdString(found), QString::fromStdString(required));
    // Cleared here and again in showEvent so that a previous run's success is not read as this
    // one's.
    UpdateSuccess_ = false;
    showModal();
    return UpdateSuccess_;
}

void FirmwareUpdateDialog::showEvent(QShowEvent* event) {
    UpdateSuccess_ = false;
    QDialog::showEvent(event);
}

// Escape and the window's close button both arrive here, so both are ignored while an update runs.
void FirmwareUpdateDialog::reject() {
    // Closing the window cannot cut the update short.
    if (!updating_)
        QDialog::reject();
}

void FirmwareUpdateDialog::okClick() {
    // The Observer runs processEvents, so a second click could otherwise start another update
    // re-entrantly.
    if (updating_)
        return;
    updating_ = true;
    okButton->setEnabled(false);
    cancelButton->setEnabled(false);
    // The Observer lives on this stack frame. The page's observer is saved so that card transfers
    // report to the dialog meanwhile.
    Observer observer(*this);
    SdTransferObserver* pageObserver = ctx_.files.observer();
    ctx_.files.setObserver(&observer);
    std::vector<uint8_t> image = firmwareImage();
    bool ok = false;
    std::vector<SdMessage> messages;
    // An empty image skips the updater and leaves ok false, giving one warning.
    if (image.empty()) {
        messages.push_back({tr("The firmware image is missing.").toStdString(), {}});
    } else {
        FirmwareUpdater updater(FirmwareUpdateContext{ctx_.state, ctx_.controller, ctx_.files,
                                                      ctx_.log, ctx_.clock, ctx_.tempDir,
                                                      std::move(image), observer});
        ok = updater.run();
        messages = updater.takeMessages();
    }
    // Restored before anything else, since the stack Observer must not stay installed once this
    // method ends.
    ctx_.files.setObserver(pageObserver);
    // The board lock is free again: now the operator may be kept waiting.
    for (const SdMessage& m : messages)
        ctx_.dialogs.message(ok ? DialogService::Icon::Information : DialogService::Icon::Warning,
                             QString::fromStdString(m.caption), QString::fromStdString(m.text));
    UpdateSuccess_ = ok;
    okButton->setEnabled(true);
    cancelButton->setEnabled(true);
    updating_ = false;
    // accept closes the dialog whether or not the update worked; runUpdate reads the result from
    // UpdateSuccess_, not from the dialog code.
    accept();
}

} // namespace sparvel
