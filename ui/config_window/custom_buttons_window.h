#pragma once
// CustomButtonsWindow, "Custom buttons": the pictures of the main window's output
// and macro tool buttons, the buttons hidden, the auxiliary outputs locked
// during a run, the macro of each macro button and the question before it
// starts. The pictures live in "ToolButtons.iml" (written by OK alone); the
// flags and macro numbers are settings of the machine profile, kept here
// until the configuration window saves them.

#include "ui/config_window/tool_button_images.h"

#include <QDialog>
#include <QIcon>
#include <QImage>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace sparvel {

class DialogService;

// What the window needs of the main window.
class CustomButtonsHost {
public:
    virtual ~CustomButtonsHost() = default;
    // The main window's own 32 x 32 pictures, in image-index order.
    virtual std::vector<QImage> defaultToolBarPictures() = 0;
    // Image k of the tool bar: its picture, and its grey copy when disabled.
    virtual void setToolBarIcons(const std::vector<QIcon>& icons) = 0;
    // EnableToolButtons: the actions by name, visible or hidden; the tool bar
    // lays its buttons out anew.
    virtual void setActionsVisible(const std::vector<ActionVisibility>& actions) = 0;
};

QImage toImage(const ButtonPicture& picture);
ButtonPicture toPicture(const QImage& image);

class CustomButtonsWindow final : public QDialog {
    Q_OBJECT
public:
    // buildWindow: the pictures loaded and installed on the main tool bar.
    CustomButtonsWindow(std::string programPath, CustomButtonsHost& host, DialogService& dialogs,
                   QWidget* parent = nullptr);

    // The profile's flags and macro numbers into the window, and back.
    void load(const ConfigSnapshot& s);
    void store(ConfigSnapshot& s) const;

    void LoadImages();
    void onShow();
    // Closing with OK (true) or Cancel.
    void onClose(bool ok);
    void ToolButtonClick(int imageIndex);
    void restoreClick(); // "Restore"
    void MacroButtonClick(int button);
    void macroChosen(int index);
    void retranslate();

    const ButtonImageList& ToolImages() const { return images_; }
    const ButtonImageList& ToolImagesD() const { return disabled_; }
    const TCustomButtonOptions& options() const { return options_; }
    const std::array<int32_t, 4>& macroButtons() const { return macroButtons_; }

    std::vector<QCheckBox*> hideBoxes;   // M3, M4, M8, M7, Aux1..8, MacroA..D
    std::vector<QCheckBox*> disRunBoxes; // Aux1..8
    std::array<QPushButton*, 4> macroButtonWidgets{};
    QComboBox* macroChoiceBox = nullptr;
    QCheckBox* chAskBeforeMacroButton = nullptr;
    QCheckBox* viewDisabledBox = nullptr;

protected:
    void done(int result) override;
    void changeEvent(QEvent* event) override;

private:
    void install();
    void showPreview();
    void showOptions();
    void takeOptions();
    bool* hideFlag(size_t column);

    std::string programPath_;
    CustomButtonsHost& host_;
    DialogService& dialogs_;
    ButtonImageList images_;
    ButtonImageList disabled_;
    TCustomButtonOptions options_;
    TCustomButtonOptions memcheck_;
    std::array<int32_t, 4> macroButtons_{};
    std::array<int32_t, 4> MemMacroBut{};
    int CurrentEditedMacro = 0;
    std::vector<QToolButton*> preview_;
    std::vector<QLabel*> captions_;
};

} // namespace sparvel
