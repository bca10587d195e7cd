#pragma once
// FirmwareUpdateDialog: the firmware-update window the main window shows when the board
// reports a firmware version other than the one the program requires. "Ok"
// runs the update (machine/firmware_update.h) and closes the window; the
// caller reads whether it succeeded and closes the program when it did not.

#include "machine/firmware_update.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace sparvel {

class DialogService;

struct FirmwareDialogContext {
    MachineState& state;
    TControllerCom& controller;
    // The SD page's file manager: the update reads and changes its tree.
    SdFileManager& files;
    EventLog& log;
    Clock& clock;
    DialogService& dialogs;
    // The PC's temp folder (TempDir), with its trailing separator.
    std::string tempDir;
};

class FirmwareUpdateDialog final : public QDialog {
    Q_OBJECT

public:
    explicit FirmwareUpdateDialog(FirmwareDialogContext context, QWidget* parent = nullptr);
    ~FirmwareUpdateDialog() override;

    // The image the program carries ("SparvelFW0049.rom"), unchanged.
    static std::vector<uint8_t> firmwareImage();

    // Puts the version found and the one required into the bold labels.
    void VersionRequired(const QString& current, const QString& required);
    // What the main window's start-up calls: shows the window modally and
    // returns whether the board was updated.
    bool runUpdate(const std::string& found, const std::string& required);
    bool UpdateSuccess() const { return UpdateSuccess_; }
    // The update, as "Ok" runs it.
    void okClick();
    void retranslateUi();

    // Shows the window modally; tests replace it so that nothing waits.
    std::function<int()> showModal;

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QProgressBar* fwPb = nullptr;
    QStatusBar* FupdSB = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    class Observer;

    // A status longer than the window is wide widens the window, so that the
    // operator reads it whole.
    void fitStatus(const QString& text);

    FirmwareDialogContext ctx_;
    bool UpdateSuccess_ = false;
    bool updating_ = false;
    QLabel* title_ = nullptr;
    QLabel* foundCaption_ = nullptr;
    QLabel* found_ = nullptr;
    QLabel* requiredCaption_ = nullptr;
    QLabel* required_ = nullptr;
    QLabel* hint_ = nullptr;
};

} // namespace sparvel
