#pragma once
// The tube-cutting wizard's window "Taglio Tubi" (tubeCutWindow): the picture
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
class PositionOnlyWindow;
class SaddleWindow;
class HoleWindow;
class ElbowWindow;
class CutDirectionWindow;
class PositionWindow;
class CutRotationWindow;
class RectangleWindow;

// What the form needs of the main window.
class TubeCutHost {
public:
    virtual ~TubeCutHost() = default;
    // RegistryUnit::pipeCut: the settings page edits it in place; the main
    // settings file reads and writes it.
    virtual TPipeCutSettings& pipeCutSettings() = 0;
    // The configuration's AAxisAlong: 0 when the tube lies along X.
    virtual int AAxisAlong() const = 0;
    // Appends the program to the end of the editor's document (editorDocument);
    // each line ends with a line feed.
    virtual void appendToEditor(const QString& text) = 0;
};

class TubeCutWindow : public QDialog {
    Q_OBJECT
public:
    TubeCutWindow(TubeCutHost& host, DialogService& dialogs, QWidget* parent = nullptr);
    ~TubeCutWindow() override;

    // How a value dialog is shown; true on "Ok". exec() unless replaced (tests
    // fill the dialog's values and answer).
    using DialogRunner = std::function<bool(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

    // Shape1MouseDown: the cut of a catalogue cell, asked for with its dialog.
    void pickCell(int cell);
    // rectangleClick: "Rettangolo".
    void rectangleClick();

    // The view page's actions.
    void EliminaExecute();
    void DuplicaExecute();
    void RuotaExecute();
    void DirezioneExecute();
    void PosizioneExecute();
    void EliminatuttoExecute();
    void generateClick();
    // updateActions: the actions follow the cuts and the selection.
    void updateActions();

    const TubeCutList& cuts() const { return cuts_; }
    // generatedProgram_: the program of the last "Genera".
    const QString& generatedProgram() const { return generatedProgram_; }

    // The widgets, for the host's shortcuts and the tests.
    QTabWidget* pages() const { return pages_; }
    CataloguePicture* catalogue() const { return catalogue_; }
    TubeView3D* view() const { return GLViewer; }
    PipeCutSettingsPage* settingsPage() const { return settingsPage_; }
    QAction* action(const char* name) const;
    QString statusText() const;
    PositionOnlyWindow* positionOnlyWindow() const { return positionOnlyWindow_; }
    SaddleWindow* saddleWindow() const { return saddleWindow_; }
    HoleWindow* holeWindow() const { return holeWindow_; }
    ElbowWindow* elbowWindow() const { return elbowWindow_; }
    CutDirectionWindow* cutDirectionWindow() const { return cutDirectionWindow_; }
    PositionWindow* positionWindow() const { return positionWindow_; }
    CutRotationWindow* cutRotationWindow() const { return cutRotationWindow_; }
    RectangleWindow* rectangleWindow() const { return rectangleWindow_; }

    // Every way the window closes (Escape, its close button): the numbers
    // typed on the settings page are taken first, and a refused one keeps the
    // window open on its field, so that the settings file never gets it.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCataloguePage();
    QWidget* buildViewPage();
    void setTexts();
    // SetupTube: the view's tube from the settings.
    void SetupTube();
    void pageChanged();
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

    TubeCutHost& host_;
    DialogService& dialogs_;
    TPipeCutSettings& settings_;
    TubeCutList cuts_;
    DialogRunner runDialog_;
    QString generatedProgram_;
    bool formInit = false;
    bool ParameterChanged = false;
    bool diameterChanged_ = false;

    QTabWidget* pages_ = nullptr;
    QWidget* cataloguePage_ = nullptr;
    QWidget* viewPage_ = nullptr;
    CataloguePicture* catalogue_ = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* rectangleButton = nullptr;
    QToolBar* toolBar_ = nullptr;
    TubeView3D* GLViewer = nullptr;
    QLabel* viewHints_ = nullptr;
    PipeCutSettingsPage* settingsPage_ = nullptr;
    std::vector<std::pair<QAction*, const char*>> actions_;

    PositionOnlyWindow* positionOnlyWindow_;
    SaddleWindow* saddleWindow_;
    HoleWindow* holeWindow_;
    ElbowWindow* elbowWindow_;
    CutDirectionWindow* cutDirectionWindow_;
    PositionWindow* positionWindow_;
    CutRotationWindow* cutRotationWindow_;
    RectangleWindow* rectangleWindow_;
};

} // namespace sparvel::tube
