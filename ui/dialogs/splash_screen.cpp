/*
 * Builds the frameless splash and About dialog: a picture on top, a thin accent strip, and an info
 * panel with the title, version, firmware and serial labels. The constructor first runs
 * applySplashStart, which reads the branding file and sets ProgramVersion, and then loads the
 * picture. Both steps append files they refuse to refusals_, the branding file before the picture.
 * The size is fixed after layout. A single-shot timer, started in showEvent, accepts the dialog.
 * SetFirmwareVersion only changes label texts.
 */
#include "splash_screen.h"

#include "splash_info.h"
#include "splash_picture.h"

#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace sparvel {

namespace {

// A picture larger than this is shown scaled down, so that a branding file of
// any size still gives a window that fits the screen.
constexpr QSize kLargestPicture{800, 500};

// Read as every file is: a pipe by the picture's name would otherwise hold the
// start for good, and a device feed it without end.
QImage splashPicture(const std::string& programPath, bool& builtIn, std::vector<FileRefusal>& refused) {
    const std::string path = programPath + kSplashPictureFileName;
    // Read with upTo rather than text, so only the size limit applies; the text mode's NUL-byte
    // refusal would reject binary image data.
    RegularFileRead read = readRegularFile(path, RegularFileReading::upTo(kLargestSplashPictureFile));
    QImage picture;
    // Qt picks the decoder from the content. A file that reads but does not decode gives a null
    // image, which is not recorded as refused and falls back silently. The size fits in int
    // because the read is bounded at 64 MiB.
    if (read.outcome == RegularFileRead::Outcome::Read)
        picture = QImage::fromData(reinterpret_cast<const uchar*>(read.bytes.data()),
                                   static_cast<int>(read.bytes.size()));
    else if (read.outcome != RegularFileRead::Outcome::Missing)
        refused.push_back({path, std::move(read)});
    // True for a missing, refused or undecodable file alike.
    builtIn = picture.isNull();
    if (builtIn)
        return builtInSplashPicture();
    // Only shrinks, never enlarges. For example, a 1920×1080 picture becomes 800×450, since the
    // width limit is the tighter one.
    if (picture.width() > kLargestPicture.width() || picture.height() > kLargestPicture.height())
        picture = picture.scaled(kLargestPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// The parent owns the label; the object name lets it be found by name, and the style sheet is
// applied per label.
QLabel* label(QWidget* parent, const char* name, const QString& text, const char* style) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QString::fromLatin1(style));
    return l;
}

} // namespace

SplashScreen::SplashScreen(const std::string& programPath, MachineState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmSplashScreen"));
    const QString version =
        QString::fromStdString(applySplashStart(state, programPath, compiledProgramVersion(), &refusals_));

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setPixmap(QPixmap::fromImage(splashPicture(programPath, builtInPicture_, refusals_)));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setStyleSheet(QStringLiteral("background: #0b1520;"));

    auto* accent = new QFrame(this);
    accent->setFixedHeight(3);
    accent->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                         "stop:0 #ffa726, stop:1 #4fc3f7);"));

    auto* info = new QWidget(this);
    info->setObjectName(QStringLiteral("Panel1"));
    info->setAttribute(Qt::WA_StyledBackground);
    info->setStyleSheet(QStringLiteral("#Panel1 { background: #16212d; }"));
    auto* title = label(info, "Title", tr("Sparvel-CNC"),
                        "color: #ffffff; font-size: 26px; font-weight: bold;");
    auto* versionLabel = label(info, "Label1", version, "color: #9fb3c8; font-size: 13px;");
    firmware_ = label(info, "FWLabel", QString::fromStdString(defaultFirmwareLabelText()),
                      "color: #9fb3c8; font-size: 13px;");
    serial_ = label(info, "SNLabel", QString(), "color: #9fb3c8; font-size: 13px;");
    // Empty until the About window fills it; its row keeps its height meanwhile.
    serial_->setMinimumHeight(firmware_->sizeHint().height());
    firmware_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    serial_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* grid = new QGridLayout(info);
    grid->setContentsMargins(20, 12, 20, 14);
    grid->setVerticalSpacing(2);
    grid->addWidget(title, 0, 0);
    grid->addWidget(versionLabel, 1, 0);
    // Column 0 stretches, pushing both right-hand labels to the panel's right edge.
    grid->addWidget(firmware_, 0, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->addWidget(serial_, 1, 1);
    grid->setColumnStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(picture_);
    layout->addWidget(accent);
    layout->addWidget(info);
    // In style sheets a namespaced class is written with "--" for "::". The 1-pixel layout margins
    // let this background show as a border.
    setStyleSheet(QStringLiteral("sparvel--SplashScreen { background: #3a4a5c; }"));
    // Fixed once here; later label texts from SetFirmwareVersion never resize the window.
    setFixedSize(sizeHint());

    timer_.setSingleShot(true);
    timer_.setInterval(kTimerIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &QDialog::accept);
}

void SplashScreen::SetFirmwareVersion(char c1, char c2, char c3, char c4,
                                      const std::string& serialNumber) {
    firmware_->setText(QString::fromStdString(firmwareLabelText(c1, c2, c3, c4)));
    serial_->setText(QString::fromStdString(serialLabelText(serialNumber)));
}

void SplashScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show restarts the count, so the About window gets its full 3 seconds again.
    timer_.start();
}

} // namespace sparvel
