#pragma once
// The tube-cutting wizard's window "Taglio Tubi" (CutForm): the picture
// catalogue of cuts, the 3D view of the tube with its cuts and their edit
// actions, and the settings page. "Genera" hands the program of all cuts to
// the host, which appends it to the main editor.
//
// The main window creates the form once at start-up with its host and its
// dialog service, and opens it modally (exec()) from the tube-cutting action.
// The cuts stay between showings.

#include "config/settings/program_settings.h"
#include "wizards/tube/cut_catalogue.h"
#include "wizards/tube/tube_cut_list.h"

#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace sparvel {
class DialogService;
}

namespace sparvel::tube {

class CataloguePicture;
class PipeCutSettingsPage;
class TubeView3D;
class TFPC1;
class TFPC2;
class TFPC3;
class TFPC4;
class TFPC5;
class TFPC6;
class TFPC7;
class TFPC8;

// What the form needs of the main window.
class CutFormHost {
public:
    virtual ~CutFormHost() = default;
    // RegistryUnit::pipeCut: the settings page edits it in place; the main
    // settings file reads and writes it.
    virtual TPipeCutSettings& pipeCutSettings() = 0;
    // The configuration's AAxisAlong: 0 when the tube lies along X.
    virtual int AAxisAlong() const = 0;
    // Appends the program to the end of the editor's document (IsoEditdoc);
    // each line ends with a line feed.
    virtual void appendToEditor(const QString& text) = 0;
};

class TCutForm : public QDialog {
    Q_OBJECT
public:
    TCutForm(CutFormHost& host, DialogService& dialogs, QWidget* parent = nullptr);
    ~TCutForm() override;

    // How a value dialog is shown; true on "Ok". exec() unless replaced (tests
    // fill the dialog's values and answer).
    using DialogRunner = std::function<bool(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

    // Shape1MouseDown: the cut of a catalogue cell, asked for with its dialog.
    void pickCell(int cell);
    // Button1Click: "Rettangolo".
    void Button1Click();

    // The view page's actions.
    void EliminaExecute();
    void DuplicaExecute();
    void RuotaExecute();
    void DirezioneExecute();
    void PosizioneExecute();
    void EliminatuttoExecute();
    void GeneraExecute();
    // ActionList1Update: the actions follow the cuts and the selection.
    void ActionList1Update();

    const TubeCutList& cuts() const { return cuts_; }
    // Memo1: the program of the last "Genera".
    const QString& generatedProgram() const { return Memo1; }

    // The widgets, for the host's shortcuts and the tests.
    QTabWidget* pages() const { return PageControl1; }
    CataloguePicture* catalogue() const { return Image1; }
    TubeView3D* view() const { return GLViewer; }
    PipeCutSettingsPage* settingsPage() const { return settingsPage_; }
    QAction* action(const char* name) const;
    QString statusText() const;
    TFPC1* fpc1() const { return FPC1; }
    TFPC2* fpc2() const { return FPC2; }
    TFPC3* fpc3() const { return FPC3; }
    TFPC4* fpc4() const { return FPC4; }
    TFPC5* fpc5() const { return FPC5; }
    TFPC6* fpc6() const { return FPC6; }
    TFPC7* fpc7() const { return FPC7; }
    TFPC8* fpc8() const { return FPC8; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCataloguePage();
    QWidget* buildViewPage();
    void setTexts();
    // SetupTube: the view's tube from the settings.
    void SetupTube();
    void PageControl1Change();
    void showCurrentCut();
    // The view page becomes active; false (with a message) when the tube has
    // no size to build on.
    bool startCut();
    void addCut(CutResult result);
    // An edit of the selected cut through `dialog`: `prepare` before it shows,
    // `apply` on "Ok". Nothing without a selection.
    void editSelection(QDialog& dialog, const std::function<void(const CutPath&)>& prepare,
                       const std::function<void()>& apply);
    void cutsEdited();
    TubeDimensions tubeDimensions() const;

    CutFormHost& host_;
    DialogService& dialogs_;
    TPipeCutSettings& settings_;
    TubeCutList cuts_;
    DialogRunner runDialog_;
    QString Memo1;
    bool formInit = false;
    bool ParameterChanged = false;
    bool diameterChanged_ = false;

    QTabWidget* PageControl1 = nullptr;
    QWidget* cataloguePage_ = nullptr;
    QWidget* viewPage_ = nullptr;
    CataloguePicture* Image1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QToolBar* toolBar_ = nullptr;
    TubeView3D* GLViewer = nullptr;
    QLabel* viewHints_ = nullptr;
    PipeCutSettingsPage* settingsPage_ = nullptr;
    std::vector<std::pair<QAction*, const char*>> actions_;

    TFPC1* FPC1;
    TFPC2* FPC2;
    TFPC3* FPC3;
    TFPC4* FPC4;
    TFPC5* FPC5;
    TFPC6* FPC6;
    TFPC7* FPC7;
    TFPC8* FPC8;
};

} // namespace sparvel::tube
