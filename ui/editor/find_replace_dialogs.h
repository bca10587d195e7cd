#pragma once
// The find and replace dialogs of the program editor: modeless, they only
// collect the operator's search arguments and say which button was pressed;
// FindReplace does the searching.

#include "ui/dialogs/search_options.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sparvel {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    // Find text, match case, whole words; backward unless "Down" is chosen.
    SearchArgs args() const;

    QLineEdit* findText() const { return findText_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QCheckBox* wholeWord() const { return wholeWord_; }
    QRadioButton* up() const { return up_; }
    QRadioButton* down() const { return down_; }
    QPushButton* findNext() const { return findNext_; }

signals:
    void findRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* findLabel_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QGroupBox* direction_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget* parent = nullptr);

    // Find and replace text and match case; a replace always searches forward.
    SearchArgs args() const;

    QLineEdit* findText() const { return findText_; }
    QLineEdit* replaceText() const { return replaceText_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QPushButton* findNext() const { return findNext_; }
    QPushButton* replace() const { return replace_; }
    QPushButton* replaceAll() const { return replaceAll_; }

signals:
    void findRequested();
    void replaceRequested();
    void replaceAllRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* findLabel_ = nullptr;
    QLabel* replaceLabel_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLineEdit* replaceText_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace sparvel
