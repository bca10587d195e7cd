/*
 * Builds the custom buttons dialog as a grid of columns, each column one output or macro button
 * with its preview pictures, a hide box and, from the auxiliary outputs on, a run lock box.
 * Pictures come from the host's defaults and the saved image list into images_ and their grey
 * copies, and a picked picture reaches the host's tool bar at once. load and store move flags and
 * macro numbers between the profile snapshot and options_ and macroButtons_. onShow snapshots
 * them; closing through done then either takes the widgets' state and writes the picture file (OK)
 * or restores the snapshot and rereads the pictures (Cancel).
 */
#include "ui/config_window/custom_buttons_window.h"

#include "platform/qt/catalogue_translator.h"
#include "platform/text_file.h"
#include "ui/config_window/macro_check.h"
#include "ui_base/kit/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sparvel {

namespace {

// The preview columns: the image of the "Off" and "On/Anim." rows (-1 none).
struct Column {
    // Null for the four macro columns, which get no heading label.
    const char* heading;
    int off;
    // -1 leaves the column's "On/Anim." row without a button.
    int on;
};
// Column order matters: index 0 and 5 have no hide flag, 6 to 13 are the eight auxiliary outputs
// and 14 to 17 the four macro buttons, matching hideFlag and the option arrays.
constexpr Column kColumns[] = {
    {"EN", 17, 18},    {"M3", 1, 3},      {"M4", 2, 4},      {"M8", 15, 16},   {"M7", 5, 6},
    {"Hm", 7, 7},      {"M90", 19, 23},   {"M92", 20, 24},   {"M94", 21, 25},  {"M96", 22, 26},
    {"M200", 33, 34},  {"M202", 35, 36},  {"M204", 37, 38},  {"M206", 39, 40}, {nullptr, 27, -1},
    {nullptr, 28, -1}, {nullptr, 29, -1}, {nullptr, 30, -1},
};
constexpr size_t kColumnCount = std::size(kColumns);
// Columns from kFirstAux on get a run lock box; columns from kFirstMacro on are macro buttons.
constexpr size_t kFirstAux = 6;
constexpr size_t kFirstMacro = 14;

// The normal state shows the picture and the disabled state its grey copy, so the tool bar greys a
// button without a second icon list.
QIcon iconOf(const ButtonImage& normal, const ButtonImage& grey) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(toImage(normal.picture)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(toImage(grey.picture)), QIcon::Disabled);
    return icon;
}

} // namespace

// Rows are copied one by one through scanLine; rgba must hold width*4 bytes per row in R, G, B, A
// order, e.g. 4096 bytes for a 32 x 32 picture.
QImage toImage(const ButtonPicture& p) {
    QImage image(p.width, p.height, QImage::Format_RGBA8888);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(image.scanLine(y), &p.rgba[static_cast<size_t>(y) * p.width * 4],
                    static_cast<size_t>(p.width) * 4);
    }
    return image;
}

// Converting first gives every row width*4 bytes in the byte order toImage reads, so a round trip
// returns the same pixels.
ButtonPicture toPicture(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    ButtonPicture p{rgba.width(), rgba.height(), {}};
    p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
    for (int y = 0; y < p.height; ++y) {
        std::memcpy(&p.rgba[static_cast<size_t>(y) * p.width * 4], rgba.constScanLine(y),
                    static_cast<size_t>(p.width) * 4);
    }
    return p;
}

CustomButtonsWindow::CustomButtonsWindow(std::string programPath, CustomButtonsHost& host,
                               DialogService& dialogs, QWidget* parent)
    : QDialog(parent), programPath_(std::move(programPath)), host_(host), dialogs_(dialogs) {
    setObjectName(QStringLiteral("FCustomButton"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // Rows 1 to 4 of grid column 0 hold the captions; retranslate fills in their text.
    for (int row = 0; row < 4; ++row) {
        auto* caption = new QLabel;
        captions_.push_back(caption);
        grid->addWidget(caption, row + 1, 0);
    }
    // The grid column is c + 1, which leaves column 0 to the captions; row 0 holds the heading,
    // rows 1 and 2 the pictures, row 3 the hide box, row 4 the run lock and row 5 the macro
    // buttons.
    for (size_t c = 0; c < kColumnCount; ++c) {
        const int column = static_cast<int>(c) + 1;
        if (kColumns[c].heading) {
            grid->addWidget(new QLabel(QString::fromLatin1(kColumns[c].heading)), 0, column,
                            Qt::AlignCenter);
        }
        for (int row = 0; row < 2; ++row) {
            // Row 0 shows the column's off image and row 1 its on image; the index is stored on
            // the button so showPreview can fill it in later.
            const int k = row == 0 ? kColumns[c].off : kColumns[c].on;
            if (k < 0) {
                continue;
            }
            auto* b = new QToolButton;
            b->setIconSize(QSize(32, 32));
            b->setProperty("imageIndex", k);
            connect(b, &QToolButton::clicked, this, [this, k] { ToolButtonClick(k); });
            preview_.push_back(b);
            grid->addWidget(b, row + 1, column, Qt::AlignCenter);
        }
        auto* hide = new QCheckBox;
        if (c == 0 || c == 5) {
            hide->setVisible(false); // "EN" and "Hm" are never hidden
        }
        // Every column gets a hide box, hidden ones included, so that hideBoxes[c] stays aligned
        // with column c.
        hideBoxes.push_back(hide);
        grid->addWidget(hide, 3, column, Qt::AlignCenter);
        if (c >= kFirstAux) {
            auto* run = new QCheckBox;
            // These boxes are kept in no list, so showOptions and takeOptions never touch them;
            // disRunBoxes holds only the eight auxiliary columns.
            if (c >= kFirstMacro) {
                // Macro buttons are always locked during a run.
                run->setChecked(true);
                run->setEnabled(false);
            } else {
                disRunBoxes.push_back(run);
            }
            grid->addWidget(run, 4, column, Qt::AlignCenter);
        }
    }
    for (int n = 0; n < 4; ++n) {
        auto* b = new QPushButton;
        b->setObjectName(QStringLiteral("Button%1").arg(n + 4));
        macroButtonWidgets[n] = b;
        // Placed in row 5 under macro column 14 + n; the click passes a 1-based button number.
        grid->addWidget(b, 5, static_cast<int>(kFirstMacro) + 1 + n);
        connect(b, &QPushButton::clicked, this, [this, n] { MacroButtonClick(n + 1); });
    }
    // One hidden list serves all four macro buttons and is moved under whichever one was clicked.
    macroChoiceBox = new QComboBox(this);
    macroChoiceBox->setObjectName(QStringLiteral("CBMacroB"));
    for (const std::string& item : macroChoiceItems(true)) {
        macroChoiceBox->addItem(QString::fromStdString(item));
    }
    macroChoiceBox->hide();
    connect(macroChoiceBox, &QComboBox::activated, this, &CustomButtonsWindow::macroChosen);

    chAskBeforeMacroButton = new QCheckBox;
    chAskBeforeMacroButton->setObjectName(QStringLiteral("chAskBeforeMacroButton"));
    viewDisabledBox = new QCheckBox;
    viewDisabledBox->setObjectName(QStringLiteral("CheckBox5"));
    connect(viewDisabledBox, &QCheckBox::toggled, this, &CustomButtonsWindow::showPreview);
    layout->addWidget(chAskBeforeMacroButton);
    layout->addWidget(viewDisabledBox);
    auto* buttons = new QHBoxLayout;
    auto* restore = new QPushButton;
    restore->setObjectName(QStringLiteral("Button1"));
    auto* ok = new QPushButton;
    ok->setObjectName(QStringLiteral("Button2"));
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(restore, &QPushButton::clicked, this, &CustomButtonsWindow::restoreClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Order matters: the buttons that retranslate finds by name, and viewDisabledBox, which
    // showPreview reads, must exist before these calls.
    retranslate();
    LoadImages();
    install();
}

void CustomButtonsWindow::LoadImages() {
    std::vector<ButtonPicture> defaults;
    for (const QImage& image : host_.defaultToolBarPictures()) {
        // Defaults are scaled to 32 x 32 before conversion, so they have the same size as picked
        // pictures.
        defaults.push_back(toPicture(image.scaled(32, 32)));
    }
    images_ = ToolImagesAtStart(readImageList(programPath_ + kToolButtonsFile), defaults);
    // The grey copies are derived from images_, so they are rebuilt on every reload.
    disabled_ = CreateDisabledImages(images_);
    showPreview();
}

// Pairs each picture with the grey copy at the same index and hands the whole set to the host.
void CustomButtonsWindow::install() {
    std::vector<QIcon> icons;
    for (size_t k = 0; k < images_.size(); ++k) {
        icons.push_back(iconOf(images_[k], disabled_[k]));
    }
    host_.setToolBarIcons(icons);
}

void CustomButtonsWindow::showPreview() {
    // "View disabled" switches the preview to the grey copies; a button whose index lies past the
    // end of the list shows no icon.
    const ButtonImageList& shown = viewDisabledBox->isChecked() ? disabled_ : images_;
    for (QToolButton* b : preview_) {
        const auto k = static_cast<size_t>(b->property("imageIndex").toInt());
        b->setIcon(k < shown.size() ? QIcon(QPixmap::fromImage(toImage(shown[k].picture)))
                                    : QIcon());
    }
}

// Maps a grid column to its option flag: columns 1 to 4 give M3, M4, M8 and M7, 6 to 13 give
// DisableAux[0..7] and 14 to 17 give DisableMacro[0..3], e.g. column 9 gives DisableAux[3];
// columns 0 and 5, and any column past the table, give null.
bool* CustomButtonsWindow::hideFlag(size_t column) {
    switch (column) {
    case 1:
        return &options_.DisableM3;
    case 2:
        return &options_.DisableM4;
    case 3:
        return &options_.DisableM8;
    case 4:
        return &options_.DisableM7;
    default:
        if (column >= kFirstAux && column < kFirstMacro) {
            return &options_.DisableAux[column - kFirstAux];
        }
        if (column >= kFirstMacro && column < kColumnCount) {
            return &options_.DisableMacro[column - kFirstMacro];
        }
        return nullptr;
    }
}

// Only fills in fields and widgets; onShow takes the snapshot for Cancel later.
void CustomButtonsWindow::load(const ConfigSnapshot& s) {
    options_ = s.customButtons;
    macroButtons_ = {s.MacroButA, s.MacroButB, s.MacroButC, s.MacroButD};
    showOptions();
}

void CustomButtonsWindow::store(ConfigSnapshot& s) const {
    s.customButtons = options_;
    s.MacroButA = macroButtons_[0];
    s.MacroButB = macroButtons_[1];
    s.MacroButC = macroButtons_[2];
    s.MacroButD = macroButtons_[3];
}

void CustomButtonsWindow::showOptions() {
    for (size_t c = 0; c < kColumnCount; ++c) {
        // Columns without a flag (0 and 5) are skipped; their boxes are hidden anyway.
        if (bool* flag = hideFlag(c)) {
            hideBoxes[c]->setChecked(*flag);
        }
    }
    for (size_t i = 0; i < disRunBoxes.size(); ++i) {
        disRunBoxes[i]->setChecked(options_.AuxDisRun[i]);
    }
    chAskBeforeMacroButton->setChecked(options_.chAskBeforeMacroButton);
}

// The reverse of showOptions, moving widget states into options_; onClose calls it only for OK.
void CustomButtonsWindow::takeOptions() {
    for (size_t c = 0; c < kColumnCount; ++c) {
        if (bool* flag = hideFlag(c)) {
            *flag = hideBoxes[c]->isChecked();
        }
    }
    for (size_t i = 0; i < disRunBoxes.size(); ++i) {
        options_.AuxDisRun[i] = disRunBoxes[i]->isChecked();
    }
    options_.chAskBeforeMacroButton = chAskBeforeMacroButton->isChecked();
}

void CustomButtonsWindow::onShow() {
    // This is the snapshot Cancel restores; macro edits go to MemMacroBut and reach macroButtons_
    // only on OK.
    memcheck_ = options_;
    showOptions();
    MemMacroBut = macroButtons_;
    for (int n = 0; n < 4; ++n) {
        macroButtonWidgets[n]->setText(QString::fromStdString(macroCaption(MemMacroBut[n])));
    }
}

void CustomButtonsWindow::ToolButtonClick(int imageIndex) {
    // The program's own chooser, known by the name's bytes: a picture named on
    // Windows in its code page is listed and read like any other. It starts
    // where the toolkit's chooser did, in the working folder.
    std::error_code here;
    // The chooser opens in the working folder; an empty path means it was cancelled, and nothing
    // changes.
    const std::filesystem::path file = dialogs_.openFilePath(
        qtr("Choose a picture"), std::filesystem::current_path(here), qtr("Bitmap") + " (*.bmp)");
    if (file.empty()) {
        return;
    }
    // Read as every file is: a pipe or a device named like a picture is refused.
    const std::string path = file.native();
    // The read stops at kLargestButtonPictureFile bytes; any outcome other than Read shows a
    // warning with its reason and leaves the pictures as they were.
    const RegularFileRead read = readRegularFile(path, RegularFileReading::upTo(kLargestButtonPictureFile));
    if (read.outcome != RegularFileRead::Outcome::Read) {
        dialogs_.warning(qtr("Custom buttons"), QString::fromStdString(readRefusalText(read, path)));
        return;
    }
    // The length is clamped to INT_MAX because fromData takes an int; data Qt cannot decode gives
    // a null image.
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(read.bytes.data()),
                                      static_cast<int>(std::min<size_t>(read.bytes.size(), INT_MAX)));
    if (picture.isNull()) {
        dialogs_.warning(qtr("Custom buttons"), qtr("The picture cannot be read."));
        return;
    }
    // The corner colour is the transparent one, as the picture dialog's own
    // automatic transparency takes it.
    if (!picture.hasAlphaChannel()) {
        // Only pictures without alpha get a mask, built from the colour of the bottom-left pixel.
        const QImage mask =
            picture.createMaskFromColor(picture.pixel(0, picture.height() - 1), Qt::MaskOutColor);
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        picture.setAlphaChannel(mask);
    }
    // The picture, scaled to 32 x 32, replaces the slot at the clicked button's image index and
    // reaches the preview and the tool bar at once, before OK.
    ReplacePicture(images_, disabled_, static_cast<size_t>(imageIndex),
                   toPicture(picture.scaled(32, 32)));
    showPreview();
    install();
}

// Asks first; answering No leaves everything as it is.
void CustomButtonsWindow::restoreClick() {
    if (!dialogs_.askYesNo(DialogService::Icon::Question, qtr("Custom buttons"),
                           qtr("Are you sure that you want restore the default icons?"))) {
        return;
    }
    const QString file = QString::fromStdString(programPath_ + kToolButtonsFile);
    // The file is removed at once, not at OK, and LoadImages then reads without it; when no file
    // exists nothing is reloaded.
    if (QFile::exists(file)) {
        QFile::remove(file);
        LoadImages();
        install();
    }
}

void CustomButtonsWindow::MacroButtonClick(int button) {
    QPushButton* b = macroButtonWidgets[button - 1];
    // The shared list is moved 6 pixels below the clicked button, in dialog coordinates, and
    // preset to that button's pending macro.
    macroChoiceBox->move(b->mapTo(this, QPoint(0, b->height() + 6)));
    macroChoiceBox->setCurrentIndex(macroChoiceIndex(MemMacroBut[button - 1]));
    macroChoiceBox->show();
    macroChoiceBox->raise();
    macroChoiceBox->setFocus(Qt::OtherFocusReason);
    // Remembered so that macroChosen knows which of the four to change; it stays 0 until a macro
    // button is clicked.
    CurrentEditedMacro = button;
    // The list drops open only while the dialog is on screen.
    if (isVisible()) {
        macroChoiceBox->showPopup();
    }
}

void CustomButtonsWindow::macroChosen(int index) {
    macroChoiceBox->hide();
    // If no macro button has been clicked yet, there is nothing to change.
    if (CurrentEditedMacro < 1) {
        return;
    }
    // Only the pending copy changes; the button takes the chosen item's text.
    MemMacroBut[CurrentEditedMacro - 1] = macroOfChoice(index);
    macroButtonWidgets[CurrentEditedMacro - 1]->setText(macroChoiceBox->itemText(index));
}

void CustomButtonsWindow::onClose(bool ok) {
    if (ok) {
        takeOptions();
        macroButtons_ = MemMacroBut;
        // A failed write shows a warning but the window still closes, keeping the new pictures in
        // memory and on the tool bar.
        if (!writeImageList(programPath_ + kToolButtonsFile, images_)) {
            dialogs_.warning(qtr("Custom buttons"),
                             qtr("Unable to write to %1")
                                 .arg(QString::fromStdString(programPath_ + kToolButtonsFile)));
        }
    } else {
        // Cancel puts back the flags from onShow's snapshot and rereads the pictures from the
        // file, which undoes pictures picked since then.
        options_ = memcheck_;
        showOptions();
        LoadImages();
        install();
    }
    // On either path the host's action visibility is recomputed from the options now in force.
    host_.setActionsVisible(EnableToolButtons(options_));
}

// Every way of closing (OK, Cancel or Escape) ends here, so onClose runs before the dialog hides.
void CustomButtonsWindow::done(int result) {
    onClose(result == QDialog::Accepted);
    QDialog::done(result);
}

void CustomButtonsWindow::retranslate() {
    setWindowTitle(qtr("Custom buttons"));
    captions_[0]->setText(qtr("Off"));
    captions_[1]->setText(qtr("On/Anim."));
    captions_[2]->setText(qtr("Hide"));
    captions_[3]->setText(qtr("Disable on run"));
    chAskBeforeMacroButton->setText(qtr("Ask before starting the macro with buttons"));
    viewDisabledBox->setText(qtr("View disabled"));
    // These buttons are found by the object names set in the constructor.
    findChild<QPushButton*>(QStringLiteral("Button1"))->setText(qtr("Restore"));
    findChild<QPushButton*>(QStringLiteral("Button2"))->setText(qtr("OK"));
    findChild<QPushButton*>(QStringLiteral("Button3"))->setText(qtr("Cancel"));
}

void CustomButtonsWindow::changeEvent(QEvent* event) {
    // A language change runs retranslate again so that all the texts follow it.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

} // namespace sparvel
