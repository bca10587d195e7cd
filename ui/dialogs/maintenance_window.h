#pragma once
// MaintenanceWindow: the maintenance counters, their limits, the reset of a partial
// value with its comment (PartialResetDialog) and the history of resets. The
// counters themselves live in TMaintenanceCounters, which the run thread, the
// controller object, jog and the scanner feed; the window only shows them and
// takes the operator's resets, limits and history deletions.

#include "config/settings/maintenance_counters.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QGroupBox;

namespace sparvel {

class DialogService;
class TPBNumEdit;

// "Reset partial counter": the comment of a reset.
class PartialResetDialog final : public QDialog {
    Q_OBJECT
public:
    explicit PartialResetDialog(QWidget* parent = nullptr);
    QLineEdit* commentEdit = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    QLabel* promptLabel;
    QLabel* resetNote;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class MaintenanceWindow final : public QDialog {
    Q_OBJECT
public:
    MaintenanceWindow(TMaintenanceCounters& counters, DialogService& dialogs,
                  QWidget* parent = nullptr);
    ~MaintenanceWindow() override;

    // Asks the comment of a reset; nothing when the operator cancelled. By
    // default the modal "Reset partial counter" window; tests answer it.
    std::function<std::optional<QString>()> askResetComment;

    void UpdateMaintenance();
    void UpdateHistory();
    bool OutOfLimit() const { return counters_.OutOfLimit(); }

    // The operator's acts.
    void ZeroOreClick(int counter);
    void OreLimitClick(int counter);
    void DeleteHistoryExecute();
    void ClearHistoryExecute();
    void updateActions();

    // What the window shows, for its tests.
    QLabel* partialText(int counter) const { return texts_[static_cast<size_t>(counter)].part; }
    QLabel* totalText(int counter) const { return texts_[static_cast<size_t>(counter)].total; }
    QLabel* limitText(int counter) const { return texts_[static_cast<size_t>(counter)].limit; }
    QLabel* lastText(int counter) const { return texts_[static_cast<size_t>(counter)].last; }
    QPushButton* resetButton(int counter) const {
        return texts_[static_cast<size_t>(counter)].reset;
    }
    TPBNumEdit* limitEdit() const { return limitField; }
    QTreeWidget* historyList() const { return historyView; }
    QTabWidget* pages() const { return pageTabs; }
    QAction* deleteHistoryAction() const { return DeleteHistory; }
    QAction* clearHistoryAction() const { return ClearHistory; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CounterTexts {
        QLabel* part = nullptr;
        QLabel* total = nullptr;
        QLabel* limit = nullptr;
        QLabel* last = nullptr;
        QPushButton* reset = nullptr;
        QGroupBox* group = nullptr;
    };
    void build();
    void retranslateUi();
    bool limitFieldKeyDown(int key);
    void hideLimitEdit();
    // Runs a change that writes the file; false (reported) when it failed.
    bool writing(const std::function<void()>& change);

    TMaintenanceCounters& counters_;
    DialogService& dialogs_;
    std::array<CounterTexts, kMaintenanceCounterCount> texts_{};
    std::array<QLabel*, 6> axisNames_{};
    std::array<QLabel*, 12> headers_{};
    QGroupBox* hoursBox_ = nullptr;
    QGroupBox* worksBox_ = nullptr;
    QGroupBox* axesBox_ = nullptr;
    QTabWidget* pageTabs = nullptr;
    QWidget* countersPage_ = nullptr;
    QWidget* historyPage_ = nullptr;
    QTreeWidget* historyView = nullptr;
    TPBNumEdit* limitField = nullptr;
    QLabel* editHint_ = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QAction* DeleteHistory = nullptr;
    QAction* ClearHistory = nullptr;
    int CurrentEdited = -1;
};

} // namespace sparvel
