#pragma once
// The two user-variable windows: UserVariablesWindow, where the operator changes current
// values, and VariableDefinitionsWindow, where variables are defined. Both are made once and
// live for the whole run; what they decide about a save lives in
// config/settings/user_variable_edits.h.

#include "config/settings/user_variables.h"

#include <QDialog>
#include <QMessageBox>

#include <string>

class QAbstractItemModel;
class QHBoxLayout;
class QPushButton;

namespace sparvel {

class DialogService;
class UserVariableEditorModel;
class UserVariableViewerModel;
class VariableCellDelegate;
class VariableGridView;

// What the viewer asks of the main window.
class UserVariablesHost {
public:
    virtual ~UserVariablesHost() = default;
    // A permanent value was saved: the interpreter is initialised again
    // (rs274InitInterpreter).
    virtual void rs274InitInterpreter() = 0;
    // The viewer closed: the program in the editor is compiled again when the
    // Compile action is enabled.
    virtual void compileIfEnabled() = 0;
};

// What both windows share: the grid with its cell editor above, the buttons
// below on the right, the question before unsaved changes are left.
class VariableGridWindow : public QDialog {
    Q_OBJECT
public:
    VariableGridView* grid() const { return grid_; }
    VariableCellDelegate& delegate() const { return *delegate_; }

protected:
    VariableGridWindow(int firstFocusColumn, DialogService& dialogs, QWidget* parent);
    // The grid shows `model`, its first column narrow; `nameColumn` takes the room left.
    void attachModel(QAbstractItemModel* model, int nameColumn);
    QPushButton* addButton(const char* objectName);
    // "Do you want to Save?": Yes, No or Cancel.
    QMessageBox::StandardButton askSave();
    void changeEvent(QEvent* event) override;
    virtual void retranslateUi() = 0;
    // Called first in each window's destructor: nothing of the grid reaches
    // the window's parts while they are taken down.
    void detachGrid();

    DialogService& dialogs_;
    VariableGridView* grid_;
    VariableCellDelegate* delegate_;

private:
    QHBoxLayout* buttons_;
};

class UserVariablesWindow final : public VariableGridWindow {
    Q_OBJECT
public:
    UserVariablesWindow(TUserVariables& vars, std::string fileName, DialogService& dialogs,
              UserVariablesHost& host, QWidget* parent = nullptr);
    ~UserVariablesWindow() override;

    // Loads the file into the variables and shows them.
    void ReadUserVar();
    void RefetchData();
    // The changed current values; true when the interpreter was initialised
    // again. A file that cannot be written is reported and the marks stay.
    bool SaveData();
    bool DataChanged() const;

    UserVariableViewerModel& model() const { return *model_; }
    QPushButton* okButton() const { return endButton; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void retranslateUi() override;

private:
    void endClick();
    bool confirmClose();
    void navigate(int key, const QModelIndex& from);

    TUserVariables& vars_;
    std::string fileName_;
    UserVariablesHost& host_;
    UserVariableViewerModel* model_;
    QPushButton* endButton;
    QPushButton* cancelButton_;
};

class VariableDefinitionsWindow final : public VariableGridWindow {
    Q_OBJECT
public:
    VariableDefinitionsWindow(TUserVariables& vars, std::string fileName, DialogService& dialogs,
              QWidget* parent = nullptr);
    ~VariableDefinitionsWindow() override;

    void RefetchData();
    // False when a changed row's default lies outside its limits: that cell is
    // being edited again.
    bool CheckValues();
    // Every changed row into the variables, then the file. False (reported)
    // when the file cannot be written.
    bool SaveDataFromTree();
    bool DataChanged() const;

    UserVariableEditorModel& model() const { return *model_; }
    QPushButton* closeButton() const { return endButton; }
    QPushButton* saveButton() const { return saveButton_; }

    void done(int result) override;

signals:
    // New definitions are in the variables and the file (the viewer refills).
    void definitionsSaved();

protected:
    void retranslateUi() override;

private:
    void saveClick();
    bool confirmClose();
    bool gridKeyPress(QKeyEvent* event);
    bool checkName(const QModelIndex& index, QString& name);
    void navigate(int key, const QModelIndex& from);

    TUserVariables& vars_;
    std::string fileName_;
    UserVariableEditorModel* model_;
    QPushButton* endButton;
    QPushButton* saveButton_;
};

} // namespace sparvel
