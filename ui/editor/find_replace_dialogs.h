#pragma once
// The find and replace dialogs of the program editor: modeless, they only
// collect the operator's search arguments and say which button was pressed;
// FindReplace does the searching.

#include "ui/editor/search_options.h"

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace sparvel {

// What both dialogs have: the find text, match case, "Find Next" and "Cancel".
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    virtual SearchArgs args() const;

    QLineEdit* findText() const { return findText_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QPushButton* findNext() const { return findNext_; }

signals:
    void findRequested();

protected:
    explicit SearchDialog(QWidget* parent);
    // A button below "Find Next", usable only with a text to find.
    QPushButton* addButton();
    // Lays out the fields beside the buttons; the dialogs call it once built.
    void finishLayout(QGridLayout* fields);
    virtual void retranslate();
    void changeEvent(QEvent* event) override;

    QLabel* findLabel_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QCheckBox* matchCase_ = nullptr;

private:
    QVBoxLayout* buttons_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class FindDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    // Adds whole words and the direction: backward unless "Down" is chosen.
    SearchArgs args() const override;

    QCheckBox* wholeWord() const { return wholeWord_; }
    QRadioButton* up() const { return up_; }
    QRadioButton* down() const { return down_; }

private:
    void retranslate() override;

    QCheckBox* wholeWord_ = nullptr;
    QGroupBox* direction_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
};

class ReplaceDialog : public SearchDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    // Adds the replace text; a replace always searches forward.
    SearchArgs args() const override;

    QLineEdit* replaceText() const { return replaceText_; }
    QPushButton* replace() const { return replace_; }
    QPushButton* replaceAll() const { return replaceAll_; }

signals:
    void replaceRequested();
    void replaceAllRequested();

private:
    void retranslate() override;

    QLabel* replaceLabel_ = nullptr;
    QLineEdit* replaceText_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
};

} // namespace sparvel
