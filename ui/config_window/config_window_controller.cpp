// The pages that act at once instead of on Save: the board's USB product id,
// the keypad file on the card, and the CAM job folder.
#include "config_window.h"

#include "platform/qt/catalogue_translator.h"
#include "ui/dialogs/cam_job_browse.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace sparvel {

// Builds the controller page, whose product id, serial and hint labels stay empty here and are
// filled later by ShowPID. Both buttons lead to updatePid, and only the revert flag differs
// between them.
QWidget* ConfigWindow::buildController() {
    QWidget* page = heading(QT_TR_NOOP("Controller configuration"));
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(form);
    // The three labels are kept as members because ShowPID and showPidTexts set their texts long
    // after the page is built.
    LABELPID = new QLabel;
    LABELPID->setObjectName(QStringLiteral("LABELPID"));
    LabelSerial = new QLabel;
    LabelSerial->setObjectName(QStringLiteral("LabelSerial"));
    LabelPIDHint = new QLabel;
    LabelPIDHint->setObjectName(QStringLiteral("LabelPIDHint"));
    form->addRow(label(QT_TR_NOOP("Product ID: ")), LABELPID);
    form->addRow(label(QT_TR_NOOP("Serial Number: ")), LabelSerial);
    // A row with a single widget spans the whole form width, so a long hint is not squeezed into
    // the field column.
    form->addRow(LabelPIDHint);
    form->addRow(label(QT_TR_NOOP("Please read the manual before using these options.")));
    UpdatePID = button(QT_TR_NOOP("Update"), "UpdatePID");
    RevertPID = button(QT_TR_NOOP("Revert update"), "RevertPID");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UpdatePID);
    buttons->addWidget(RevertPID);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    connect(UpdatePID, &QPushButton::clicked, this, [this] { updatePid(false); });
    connect(RevertPID, &QPushButton::clicked, this, [this] { updatePid(true); });
    return page;
}

// Asks the USB port once and keeps the answer in pid_, so showPidTexts can redraw the labels after
// a language change without asking the board again. When no board is connected it passes 0 and an
// empty serial. The button states then come from the flags of that same result.
void ConfigWindow::ShowPID() {
    UsbPidPort& usb = s_.usb;
    pid_ = usb.connected() ? sparvel::ShowPID(true, usb.MVGetUSBPID(), usb.serialNumber())
                           : sparvel::ShowPID(false, 0, {});
    showPidTexts();
    UpdatePID->setEnabled(pid_.updateEnabled);
    RevertPID->setEnabled(pid_.revertEnabled);
}

// Also on a language change: the hint and "Not Connected" are texts of the program.
void ConfigWindow::showPidTexts() {
    // The id and serial are shown as the board reports them. Only the "Not Connected" text goes
    // through the catalogue.
    LABELPID->setText(pid_.connected ? QString::fromStdString(pid_.pid) : qtr("Not Connected"));
    LabelSerial->setText(pid_.connected ? QString::fromStdString(pid_.serial)
                                        : qtr("Not Connected"));
    // An empty hint clears the label. Any other hint is a catalogue key, translated on every call.
    LabelPIDHint->setText(pid_.hint.empty() ? QString() : qtr(pid_.hint));
}

// Any step can end the flow. A No answer changes nothing, a failed rewrite leaves the window open,
// and a success closes the window and then the program.
void ConfigWindow::updatePid(bool revert) {
    const QString caption = revert ? qtr("USB Driver Revert Update") : qtr("USB Driver Update");
    const QString question =
        revert ? qtr("Are you sure you want to use the old USB Driver?")
               : qtr("Are you sure you want to update to use the new USB Driver?");
    if (!s_.dialogs.askYesNo(DialogService::Icon::Information, caption, question)) {
        return;
    }
    // Revert writes kOldDriverPid and Update writes kNewDriverPid. Which driver the board then
    // needs follows from that id.
    if (!s_.usb.MVUpdatePID(revert ? kOldDriverPid : kNewDriverPid)) {
        // The chip kept its id: the program goes on with the board as it is.
        s_.dialogs.warning(caption, qtr("The USB product id could not be changed."));
        // Reads the board again so the labels and the enabled buttons match the id the chip still
        // has.
        ShowPID();
        return;
    }
    s_.dialogs.information(
        caption,
        revert ? qtr("Revert Success. Now the application will close. You need to restart the "
                     "controller.")
               : qtr("Update Success. Now the application will close. You need to restart the "
                     "controller."));
    // The window is closed before the host ends the program, so closeProgram never runs with this
    // dialog still open.
    reject();
    s_.exit.closeProgram();
}

// Builds the keypad page. The four flags are bound to snapshot members like other settings, but
// the F3..F6 fields are not bound: they travel to and from the card only through the Read and Save
// buttons.
QWidget* ConfigWindow::buildKeypad() {
    QWidget* page = heading(QT_TR_NOOP("Keypad configuration"));
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto* flags = new QFormLayout;
    flags->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addLayout(flags);
    check(flags, QT_TR_NOOP("Enable start from keypad"), &ConfigSnapshot::EnableKeypadStart,
          "EnableKeypadStart");
    check(flags, QT_TR_NOOP("Enable Zero axis from keypad"), &ConfigSnapshot::EnableKeypadZero,
          "EnableKeypadZero");
    check(flags, QT_TR_NOOP("F1 Start/Stop Spindle"), &ConfigSnapshot::EnableKeypadF1,
          "EnableKeypadF1");
    check(flags, QT_TR_NOOP("F2 Start/Stop Coolant"), &ConfigSnapshot::EnableKeypadF2,
          "EnableKeypadF2");

    auto* group = new QGroupBox;
    addText(QT_TR_NOOP("F3..F6 configuration. SPV file or AUX output function"),
            [group](const QString& t) { group->setTitle(t); });
    auto* form = new QFormLayout(group);
    // Index 0 of these arrays is key F3, and the object names are used as they stand. With four
    // entries each, the loop below needs kKeypadKeys to be at most four.
    const char* fieldNames[] = {"F3FileName", "F4Filename", "F5Filename", "F6Filename"};
    const char* boxNames[] = {"F3Aux1", "F4Aux2", "F5Aux3", "F6Aux4"};
    const char* boxCaptions[] = {QT_TR_NOOP("OUT AUX 1"), QT_TR_NOOP("OUT AUX 2"),
                                 QT_TR_NOOP("OUT AUX 3"), QT_TR_NOOP("OUT AUX 4")};
    for (int key = 0; key < kKeypadKeys; ++key) {
        auto* field = new QLineEdit;
        field->setObjectName(QString::fromLatin1(fieldNames[key]));
        // The board starts what the line names in its work folder: a program
        // name of the card, never a path, a dot or a blank, and no longer than
        // the eight characters of a card file's short name.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[A-Za-z0-9_-]{0,%1}").arg(static_cast<int>(kKeypadProgramNameMax))),
            field));
        auto* box = new QCheckBox;
        box->setObjectName(QString::fromLatin1(boxNames[key]));
        addText(boxCaptions[key], [box](const QString& t) { box->setText(t); });
        auto* row = new QHBoxLayout;
        // Stretch factor 1 gives the field all the spare width, and the check box keeps its own
        // size.
        row->addWidget(field, 1);
        row->addWidget(box);
        // The row label counts from F3: key 0 gives "F3=" and key 3 gives "F6=".
        form->addRow(new QLabel(QStringLiteral("F%1=").arg(key + 3)), row);
        keypadFields_[key] = field;
        auxBoxes_[key] = box;
        // The key is captured by value, so each box reports its own row to auxClick.
        connect(box, &QCheckBox::clicked, this, [this, key](bool on) { auxClick(key, on); });
    }
    form->addRow(
        label(QT_TR_NOOP("Enter the SPV filename without extention or check for output use")));
    form->addRow(
        label(QT_TR_NOOP("Press read to read from SD and Save to save configuration to SD")));
    auto* read = button(QT_TR_NOOP("Read F3..F6"), "Button5");
    auto* save = button(QT_TR_NOOP("Save F3..F6"), "Button6");
    connect(read, &QPushButton::clicked, this, &ConfigWindow::readKeypad);
    connect(save, &QPushButton::clicked, this, &ConfigWindow::saveKeypad);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(read);
    buttons->addWidget(save);
    buttons->addStretch();
    form->addRow(buttons);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

// Unchecking gives the field back empty and editable. Checking computes the output bits from the
// window's current choices and fills the field with the aux text for that key. The field is then
// disabled, so that text is what saveKeypad writes.
void ConfigWindow::auxClick(int key, bool checked) {
    QLineEdit* field = keypadFields_[key];
    QCheckBox* box = auxBoxes_[key];
    if (!checked) {
        field->setEnabled(true);
        field->clear();
        return;
    }
    // storeControls first moves unsaved choices of the page's controls into edits_, so the output
    // lookup sees what the user has chosen and not only what was saved.
    storeControls();
    ConfigSnapshot current = edits_;
    // Only the copy is changed, so edits_ keeps what storeControls put there.
    GetOutputBits(current);
    // A negative result means no output is assigned to this key's AUX function.
    if (auxOutput(current, key) < 0) {
        // A key whose function has no output would do nothing on the machine.
        box->setChecked(false);
        field->setEnabled(true);
        s_.dialogs.warning(qtr("Keypad configuration"),
                           qtr(keypadStatusText(KeypadStatus::AuxWithoutOutput)));
        return;
    }
    // Checking the box again is needed because readKeypad also calls this for boxes the user never
    // clicked.
    box->setChecked(true);
    field->setText(QString::fromStdString(auxFieldText(current, key)));
    field->setEnabled(false);
}

// Clears every row first, so a failed read leaves empty rows instead of the values shown before.
// Each read field that isAuxField recognises goes through auxClick. That call rewrites the field
// from the current outputs, or unchecks it with a warning when the output is missing.
void ConfigWindow::readKeypad() {
    for (int key = 0; key < kKeypadKeys; ++key) {
        auxBoxes_[key]->setChecked(false);
        keypadFields_[key]->setEnabled(true);
        keypadFields_[key]->clear();
    }
    const KeypadReadResult result = readKeypadFile(s_.keypad);
    if (result.status != KeypadStatus::Read) {
        s_.dialogs.warning(qtr("Error"), qtr(keypadStatusText(result.status)));
        return;
    }
    for (int key = 0; key < kKeypadKeys; ++key) {
        keypadFields_[key]->setText(QString::fromStdString(result.fields[key]));
        if (isAuxField(result.fields[key], key)) {
            // auxClick may show one warning for each AUX key without an output, before the refusal
            // message below.
            auxClick(key, true);
        }
    }
    if (const std::string refused = keypadRefusalText(result); !refused.empty()) {
        // The refusal text is shown as keypadRefusalText built it, without going through the
        // catalogue.
        s_.dialogs.warning(qtr("Error"), QString::fromStdString(refused));
    }
}

// Takes each field's text as it stands, including the text of disabled AUX fields. Only the Saved
// status counts as success; any other status is shown as an error with its catalogue text.
void ConfigWindow::saveKeypad() {
    KeypadFields fields;
    for (int key = 0; key < kKeypadKeys; ++key) {
        fields[key] = keypadFields_[key]->text().toStdString();
    }
    const KeypadStatus status = writeKeypadFile(s_.keypad, fields);
    const QString text = qtr(keypadStatusText(status));
    if (status == KeypadStatus::Saved) {
        s_.dialogs.information(qtr("Keypad configuration"), text);
    } else {
        s_.dialogs.warning(qtr("Error"), text);
    }
}

// Elides the middle of the path to the edit's current width minus 8 pixels, never below 80. A
// 300-pixel edit gives 292 pixels, and a 50-pixel edit still gives 80. The tooltip always carries
// the full path.
void ConfigWindow::showJobFolder(const std::string& folder) {
    const QString path = QDir::toNativeSeparators(QString::fromStdString(folder));
    const QFontMetrics metrics(jobFolderEdit->font());
    jobFolderEdit->setText(
        metrics.elidedText(path, Qt::ElideMiddle, std::max(80, jobFolderEdit->width() - 8)));
    jobFolderEdit->setToolTip(path);
}

// An empty result means the browse dialog was cancelled. A folder that fails isJobFolderName is
// refused before the host hears of it, and its warning texts are fixed literals that do not go
// through the catalogue.
void ConfigWindow::chooseJobFolder() {
    const QString folder =
        Vant3DJobsBrowseDialog(s_.dialogs, QString::fromStdString(s_.jobFolder.Vant3DFileFolder()));
    if (folder.isEmpty()) {
        return;
    }
    if (!isJobFolderName(folder.toStdString())) {
        s_.dialogs.warning(QStringLiteral("Errore"),
                           QStringLiteral("Il nome della cartella deve essere \"Vant3DJobs\""));
        return;
    }
    // The edit shows the new folder before the host switches the exchange to it.
    showJobFolder(folder.toStdString());
    s_.jobFolder.ChangeVant3DJobFolder(folder.toStdString());
}

void ConfigWindow::disableJobFolder() {
    // An empty edit means the exchange is already off, so DisableVant3DJob is not called a second
    // time.
    if (jobFolderEdit->text().isEmpty()) {
        return;
    }
    jobFolderEdit->clear();
    jobFolderEdit->setToolTip(QString());
    s_.jobFolder.DisableVant3DJob();
}

} // namespace sparvel
