#pragma once
// The "SD Disk" page of the main window: the card's tree cardTree, the date and
// size labels dateLabel and sizeLabel and the transfer's progress bar
// transferBar, and what the page's commands do: update, new folder, delete,
// start a card program, save the open program on the card, and files dragged
// out of the tree to the desktop or dropped onto it.
//
// The main window keeps the commands (its actions RefreshSD, NewFolderSD,
// DeleteSD, StartSD and SaveSD) and calls the ...Execute functions; it asks
// actionStates() when it enables them. Every question and message goes
// through the DialogService; the board lock is never held while one waits.

#include "machine/controller_com.h"
#include "machine/sd_file_manager.h"
#include "ui/sd/sd_page_host.h"

#include <QTreeView>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;

namespace sparvel {

class DialogService;
class NCGenerator;
class SdTreeModel;
class SdPage;
class ConfigurationStore;

struct SdPageContext {
    MachineState& state;
    TControllerCom& controller;
    SdCardPort& card;
    EventLog& log;
    // The interpreter session's generator and the configuration, for the
    // compile into an SD program file.
    NCGenerator& generator;
    const ConfigurationStore& config;
    DialogService& dialogs;
    SdPageHost& host;
    // The PC's temp folder (TempDir), with its trailing separator.
    std::string tempDir;
};

// Whether each command of the page may run now.
struct SdActionStates {
    bool RefreshSD = false, NewFolderSD = false, DeleteSD = false, StartSD = false;
};

// The tree view: drags out of it and drops onto it.
class SdTreeView final : public QTreeView {
    Q_OBJECT

public:
    SdTreeView(SdPage& page, QWidget* parent);
    // A move this far from the press point, in X or in Y, starts a drag.
    static constexpr int kDragDistance = 10;
    // True when a move from `press` to `at` starts a drag.
    static bool isDragMove(QPoint press, QPoint at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SdPage& page_;
    QPoint DragPoint;
};

class SdPage final : public QWidget {
    Q_OBJECT

public:
    SdPage(SdPageContext context, QWidget* parent = nullptr);
    ~SdPage() override;

    SdFileManager& files() { return *files_; }
    SdTreeModel& model() { return *model_; }
    QTreeView* tree() const { return cardTree; }
    QProgressBar* progressBar() const { return transferBar; }

    // The commands.
    void RefreshSDExecute();
    void NewFolderSDExecute();
    void DeleteSDExecute();
    // Starts the selected card program; true when the board took it.
    bool StartSDExecute();
    // Compiles the open program into an SD program file beside it and copies
    // that into the card's folder Work of Sparvel; true when it is on the card.
    bool SaveSDExecute();
    bool SaveToSDMemory(const std::string& filename);

    // Files dropped onto the tree, by the bytes of their paths: copied into
    // the selected folder.
    bool dropFiles(const std::vector<std::filesystem::path>& paths);
    // Copies the selected entries into the temp folder for a drag to the
    // desktop; the paths the drag hands over, empty when the copy failed.
    QStringList prepareDragOut();

    SdActionStates actionStates() const;
    // The selected nodes in selection order; the first is the current one.
    std::vector<SdNode*> selectedNodes() const;
    // Shows the selected entry's date and size.
    void ShowFileInfo();
    void retranslateUi();

    // The new-folder dialog TFNewFolderSD: the typed name, or nothing on
    // Cancel. Tests replace it.
    std::function<std::optional<QString>()> askFolderName;

signals:
    // The selection changed: the main window enables its commands again.
    void selectionChanged();

private:
    class ProgressBar;
    void showMessages(std::vector<SdMessage> messages);
    ReplaceAnswer askReplace(ReplaceKind kind, const std::string& name);
    std::optional<QString> defaultFolderDialog();
    bool connected() const { return ctx_.state.USBConnected; }
    bool cardIdle() const;
    void restoreExpansion();

    SdPageContext ctx_;
    std::unique_ptr<SdFileManager> files_;
    std::unique_ptr<ProgressBar> progress_;
    SdTreeModel* model_ = nullptr;
    SdTreeView* cardTree = nullptr;
    QLabel* dateLabel = nullptr;
    QLabel* sizeLabel = nullptr;
    QProgressBar* transferBar = nullptr;
};

} // namespace sparvel
