#pragma once
// The two user-variable windows: TFUserVar, where the operator changes current
// values, and TGridForm, where variables are defined. Both are made once and
// live for the whole run; what they decide about a save lives in
// config/settings/user_variable_edits.h.

#include "config/settings/user_variables.h"

#include <QDialog>

#include <string>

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

class TFUserVar final : public QDialog {
    Q_OBJECT
public:
    TFUserVar(TUserVariables& vars, std::string fileName, DialogService& dialogs,
              UserVariablesHost& host, QWidget* parent = nullptr);
    ~TFUserVar() override;

    // Loads the file into the variables and shows them.
    void ReadUserVar();
    void RefetchData();
    // The changed current values; true when the interpreter was initialised
    // again. A file that cannot be written is reported and the marks stay.
    bool SaveData();
    bool DataChanged() const;

    VariableGridView* grid() const { return VST5; }
    UserVariableViewerModel& model() const { return *model_; }
    VariableCellDelegate& delegate() const { return *delegate_; }
    QPushButton* okButton() const { return Button1; }
    QPushButton* cancelButton() const { return Button2; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Button1Click();
    bool FormCloseQuery();
    void navigate(int key, const QModelIndex& from);
    void retranslateUi();

    TUserVariables& vars_;
    std::string fileName_;
    DialogService& dialogs_;
    UserVariablesHost& host_;
    UserVariableViewerModel* model_;
    VariableGridView* VST5;
    VariableCellDelegate* delegate_;
    QPushButton* Button1;
    QPushButton* Button2;
};

class TGridForm final : public QDialog {
    Q_OBJECT
public:
    TGridForm(TUserVariables& vars, std::string fileName, DialogService& dialogs,
              QWidget* parent = nullptr);
    ~TGridForm() override;

    void RefetchData();
    // False when a changed row's default lies outside its limits: that cell is
    // being edited again.
    bool CheckValues();
    // Every changed row into the variables, then the file. False (reported)
    // when the file cannot be written.
    bool SaveDataFromTree();
    bool DataChanged() const;

    VariableGridView* grid() const { return VST5; }
    UserVariableEditorModel& model() const { return *model_; }
    VariableCellDelegate& delegate() const { return *delegate_; }
    QPushButton* closeButton() const { return Button1; }
    QPushButton* saveButton() const { return Button4; }

    void done(int result) override;

signals:
    // New definitions are in the variables and the file (the viewer refills).
    void definitionsSaved();

protected:
    void changeEvent(QEvent* event) override;

private:
    void Button4Click();
    bool FormCloseQuery();
    bool VST5KeyPress(QKeyEvent* event);
    bool checkName(const QModelIndex& index, QString& name);
    void navigate(int key, const QModelIndex& from);
    void retranslateUi();

    TUserVariables& vars_;
    std::string fileName_;
    DialogService& dialogs_;
    UserVariableEditorModel* model_;
    VariableGridView* VST5;
    VariableCellDelegate* delegate_;
    QPushButton* Button1;
    QPushButton* Button4;
};

} // namespace sparvel
