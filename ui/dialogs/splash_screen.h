#pragma once
// The splash window shown at start and again as the About window: a picture
// ("Splash.bmp" from the program folder, else the built-in one), the title, the
// program version and, in the About window, the board's firmware version and
// serial number. Its timer closes it. Creating it also reads "OEMLink.txt" and
// sets ProgramVersion (splash_info.h).

#include "platform/text_file.h"

#include <QDialog>
#include <QTimer>

#include <string>
#include <vector>

class QLabel;

namespace sparvel {

class MachineState;

class SplashScreen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerIntervalMs = 3000;

    // `programPath` with its trailing '/'.
    SplashScreen(const std::string& programPath, MachineState& state, QWidget* parent = nullptr);

    // The About window's firmware characters (cv1..cv4) and the board's serial number.
    void SetFirmwareVersion(char c1, char c2, char c3, char c4, const std::string& serialNumber);

    // Closes the window when it fires; runs from the moment the window is shown.
    QTimer& timer() { return timer_; }
    bool showsBuiltInPicture() const { return builtInPicture_; }
    // The picture or the branding file, there and refused (a pipe, a device,
    // too large, the branding file with a NUL byte): the window shows without
    // them, and the caller says why once the operator's language is known.
    const std::vector<FileRefusal>& refusals() const { return refusals_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* picture_ = nullptr;
    QLabel* firmware_ = nullptr;
    QLabel* serial_ = nullptr;
    QTimer timer_;
    bool builtInPicture_ = true;
    std::vector<FileRefusal> refusals_;
};

} // namespace sparvel
