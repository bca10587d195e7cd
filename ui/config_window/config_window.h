#pragma once
// ConfigWindow: the configuration window. A tree of pages on the left, the pages on
// the right, "Save", "Cancel" and "Save to Flash memory" below. The window edits
// a copy of the settings; only Save puts them into the store and the files, so a
// cancelled opening leaves nothing behind. Every message and question goes
// through the DialogService.
//
// The tool library and coordinate-system pages, the machine profiles, the macro
// editors and the velocity-profile editor come later: their pages are
// placeholders that setPageWidget() replaces, and setToolGrid() connects the
// tool grid to the page gate and the save.

#include "config/config_snapshot.h"
#include "config/setting_fields.h"
#include "ui/config_window/axis_frame.h"
#include "ui/config_window/config_exit_host.h"
#include "ui/config_window/config_gates.h"
#include "ui/config_window/config_layout_host.h"
#include "ui/config_window/config_save.h"
#include "ui/config_window/controller_page.h"
#include "ui/config_window/io_rules.h"
#include "ui/config_window/job_folder_host.h"
#include "ui/config_window/keypad_file.h"
#include "ui_base/kit/dialog_service.h"
#include "ui/panel/input_leds.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sparvel {

class OpenCellEditor;

class InputFrame;
class TPBNumEdit;

struct ConfigWindowServices {
    ConfigurationStore& config;
    RegistryUnit& registry;
    ConfigProgramHost& program;
    ConfigViewsHost& views;
    ConfigLayoutHost& layout;
    JobFolderHost& jobFolder;
    ConfigExitHost& exit;
    BoardConfigPort& board;
    UsbPidPort& usb;
    KeypadCard& keypad;
    DialogService& dialogs;
};

// The tool grid of the tool library page, when there is one.
struct ToolGridSeam {
    // The grid's rows for the save; nullopt when the grid holds nothing to take.
    std::function<std::optional<std::vector<TToolEntry>>()> rows;
    // CheckDoubleSlot: false (after its message) while a slot is held twice.
    std::function<bool()> noDoubleSlot;
    // Reloads the grid from the store (show and cancel).
    std::function<void()> reload;
};

// The velocity-profile editor on the axis tab "Velocity".
struct VelocityEditorSeam {
    QWidget* editor = nullptr; // placed beside the axis choice; the window owns it then
    // ChangeAxis: the operator chose another velocity axis (0 = X).
    std::function<void(int axis)> changeAxis;
    // StoreAxisProfile: the editor's velocity and acceleration into the settings.
    std::function<void(ConfigSnapshot&)> store;
};

class ConfigWindow final : public QDialog {
    Q_OBJECT
public:
    // buildWindow: builds the window, loads the settings and applies them to the
    // main window. Once, at start-up.
    ConfigWindow(ConfigWindowServices services, QWidget* parent = nullptr);
    ~ConfigWindow() override;

    // The main window's "Configuration": the password, then the window modally.
    int openConfiguration();
    // Opens on the coordinate systems or the tool library (no password).
    int SelectCoordSys();
    int SelectToolLib();
    bool CheckPassword();

    // The steps of an opening, for the tests and for exec().
    void onShow();
    bool confirmClose(bool ok);
    // Saves on OK; false when the save wrote nothing (the window stays open).
    bool onClose(bool ok);
    // A change of the tree selection through the page gate.
    bool selectPage(int page);
    int currentPage() const;
    // "Save": closes with OK when the close query allows it.
    void ConfirmBtClick();

    void setPasswordPrompt(PasswordPrompt* prompt) { passwordPrompt_ = prompt; }
    void setToolGrid(ToolGridSeam seam) { toolGrid_ = std::move(seam); }
    // The offsets the operator changed on the coordinate systems page.
    void setOffsetGrid(std::function<std::vector<ParameterValue>()> changed) {
        offsetGrid_ = std::move(changed);
    }
    // The colour dialog of the swatches: nullopt when the operator cancels.
    void setColourChooser(std::function<std::optional<TColor>(TColor)> chooser) {
        colourChooser_ = std::move(chooser);
    }
    void setPageWidget(int page, QWidget* widget);
    void setVelocityEditor(VelocityEditorSeam seam);
    // The tool-change and user macro editors' close query: false refuses the
    // close (they show their message and their page themselves); `ok` is Save.
    void setCloseQuery(std::function<bool(bool ok)> query) { closeQuery_ = std::move(query); }
    QWidget* pageWidget(int page) const;

    // The settings as the controls hold them now.
    ConfigSnapshot controls();
    // The operator's result of the last save; empty when it went well.
    const std::string& lastSaveMessage() const { return lastSaveMessage_; }

    void languageChange(int language);

    // The board's inputs as the last reading left them, on the inputs page:
    // the LEDs (lit when active, by the contact types chosen on the page) and
    // the four analog inputs in volts.
    void showBoardInputs(const InputBits& bits, const std::array<uint16_t, 4>& analog,
                         bool connected);
    // Asks the board for its inputs and shows them.
    void readBoardInputs();

protected:
    void done(int result) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Building (config_window_pages.cpp, config_window_controller.cpp)
    void buildFrame();
    void buildTree();
    // The page tree keeps room for its longest page name in any language and
    // at any size of the window.
    void fitPageTree();
    void showPageInTree();
    QWidget* buildProgramPages(int page);
    QWidget* buildOptions();
    QWidget* buildColors();
    QWidget* buildAxis();
    QWidget* buildAxisFrame();
    QWidget* buildToolChange();
    QWidget* buildDigitizer();
    QWidget* buildJog();
    QWidget* buildInputsOutputs();
    QWidget* buildController();
    QWidget* buildKeypad();
    QWidget* heading(const char* source);
    void addTab(QTabWidget* tabs, QWidget* page, const char* caption);
    QPushButton* swatch(TColor ConfigSnapshot::*member, const char* name);
    QSlider* trackBar(QFormLayout* form, const char* caption, int ConfigSnapshot::*member,
                      const TrackBarField& field, const char* name,
                      std::function<QString(int)> shown);
    QWidget* placeholder(const char* headingSource);

    // Controls bound to a settings value
    // `target` is the widget the text lands on: a page replaced later takes its
    // texts with it.
    void addText(const char* source, std::function<void(const QString&)> apply,
                 QObject* target = nullptr);
    QLabel* label(const char* source);
    QPushButton* button(const char* caption, const char* name);
    TPBNumEdit* number(QFormLayout* form, const char* caption, double ConfigSnapshot::*member,
                       const NumberField& field, const char* name);
    // The field's name in its refusals and for assistive tools, in the language
    // shown: `name` of the translated `source`. Fields whose labels read alike
    // ("1" of two columns, "Min" and "Max" of one row) get a name of their own.
    void nameField(TPBNumEdit* edit, const char* source,
                   std::function<QString(const QString&)> name);
    QCheckBox* check(QFormLayout* form, const char* caption, bool ConfigSnapshot::*member,
                     const char* name);
    QComboBox* choice(QFormLayout* form, const char* caption, int ConfigSnapshot::*member,
                      std::vector<const char*> items, bool translated, const char* name);
    QComboBox* portChoice(QFormLayout* form, const char* caption, const char* name);
    void bind(std::function<void()> load, std::function<void()> store);
    void loadControls();
    void storeControls();
    void retranslate();

    // Behaviour
    void loadSettings();
    void applyAxisNumber();
    void showAxisFrame();
    void takeAxisFrame();
    void onOutputChoice(int control, int item);
    void onInputChoice(InputControl control, int item);
    void onEmulateF3F5Start(bool checked);
    void refuse(IoRefusal refusal);
    bool CheckStoreOnFlash();
    bool SaveConfig();
    // Shows the page, tab and axis of a setting and puts the focus in its field.
    // Null when the page gate keeps the page that is shown.
    QWidget* showSetting(const RefusedSetting& setting);
    // A grid cell inside `within` left open on a text it refuses: shown with
    // its editor focused, and when `saving`, the Save's refusal said; none
    // when there is no such cell.
    OpenCellEditor* openCellRefused(QWidget* within, bool saving);
    void ShowPID();
    void showPidTexts();
    void updatePid(bool revert);
    void readKeypad();
    void saveKeypad();
    void auxClick(int key, bool checked);
    void chooseJobFolder();
    void disableJobFolder();
    void showJobFolder(const std::string& folder);

    ConfigWindowServices s_;
    ConfigSnapshot edits_;
    ConfigGates gates_;
    AxisFrameTabs axisTabs_;
    ParallelToChoices parallelTo_;
    ToolGridSeam toolGrid_;
    std::function<std::vector<ParameterValue>()> offsetGrid_;
    std::function<std::optional<TColor>(TColor)> colourChooser_;
    VelocityEditorSeam velocity_;
    std::function<bool(bool)> closeQuery_;
    std::unique_ptr<PasswordPrompt> ownPrompt_;
    PasswordPrompt* passwordPrompt_ = nullptr;
    std::string lastSaveMessage_;
    bool loading_ = false;
    bool gateConnected_ = false;

    struct TextBinding {
        const char* source;
        std::function<void(const QString&)> apply;
        QPointer<QObject> target;
    };
    std::vector<TextBinding> texts_;
    struct ControlBinding {
        std::function<void()> load;
        std::function<void()> store;
    };
    std::vector<ControlBinding> bindings_;

    QTreeWidget* TVconfig = nullptr;
    QStackedWidget* PConfig = nullptr;
    QPushButton* ConfirmBt = nullptr;
    QPushButton* cancelButton = nullptr;
    QCheckBox* StoreOnFlash = nullptr;
    QComboBox* languageBox = nullptr;
    QSlider* DROSIze = nullptr;
    QCheckBox* ToolBarOnPanel = nullptr;
    QComboBox* AxisNumber = nullptr;
    QTabWidget* AxisPage = nullptr;
    QTabWidget* AxisPgControl = nullptr;
    QWidget* axisFrame = nullptr;
    TPBNumEdit* Resolution = nullptr;
    TPBNumEdit* HPos = nullptr;
    TPBNumEdit* MinLim = nullptr;
    TPBNumEdit* MaxLim = nullptr;
    TPBNumEdit* HMOffs = nullptr;
    TPBNumEdit* HmVel = nullptr;
    TPBNumEdit* BacklashValue = nullptr;
    QCheckBox* negativeHome = nullptr;
    QCheckBox* IsRotational = nullptr;
    QComboBox* homeSequenceBox = nullptr;
    std::vector<QLabel*> lengthUnits_;
    QLabel* resolutionUnit_ = nullptr;
    std::vector<QRadioButton*> rgAxis_;
    QHBoxLayout* velocityLayout_ = nullptr;
    std::array<std::array<QRadioButton*, 3>, 3> along_{};
    std::array<QComboBox*, kOutputControls> outputs_{};
    std::array<QComboBox*, 5> inputs_{};
    QCheckBox* EmulateF3F5Start = nullptr;
    InputFrame* liveInputs = nullptr;
    std::array<QLabel*, 4> ADReg_{};
    QSlider* ScanAccelOvr = nullptr;
    QLabel* LABELPID = nullptr;
    QLabel* LabelSerial = nullptr;
    QLabel* LabelPIDHint = nullptr;
    QPushButton* UpdatePID = nullptr;
    QPushButton* RevertPID = nullptr;
    std::array<QLineEdit*, kKeypadKeys> keypadFields_{};
    std::array<QCheckBox*, kKeypadKeys> auxBoxes_{};
    QLineEdit* jobFolderEdit = nullptr;
    PidDisplay pid_;
};

} // namespace sparvel
