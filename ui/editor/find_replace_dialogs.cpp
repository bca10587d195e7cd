/*
 * Builds the modeless find and replace dialogs on a shared base that holds the find text, the
 * match-case box and the Find Next and Cancel buttons. Each dialog's constructor adds its own
 * fields and buttons through addButton, places every field in a grid, then calls finishLayout,
 * which puts Cancel below the other buttons and sets all captions. Button clicks become signals.
 * args() reads the widgets into SearchArgs: the base fills in the text and case, and each dialog
 * adds its own parts. Captions are set again whenever the language changes.
 */
#include "ui/editor/find_replace_dialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sparvel {

SearchDialog::SearchDialog(QWidget* parent) : QDialog(parent) {
    setModal(false);
    findLabel_ = new QLabel(this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("findText"));
    findLabel_->setBuddy(findText_);
    matchCase_ = new QCheckBox(this);
    buttons_ = new QVBoxLayout;
    // Made through addButton, so Find Next starts disabled and is enabled only while the find text
    // is non-empty.
    findNext_ = addButton();
    // The find button is the default: Enter in a text field searches.
    findNext_->setDefault(true);
    // Cancel is placed by finishLayout, after every button a dialog adds, so it always ends up at
    // the bottom of the column.
    cancel_ = new QPushButton(this);
    cancel_->setAutoDefault(false);
    connect(findNext_, &QPushButton::clicked, this, &SearchDialog::findRequested);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* SearchDialog::addButton() {
    auto* button = new QPushButton(this);
    button->setAutoDefault(false);
    // Disabled at creation because the find text is empty then; the connection below keeps each
    // button in step with every later edit of that text.
    button->setEnabled(false);
    connect(findText_, &QLineEdit::textChanged, button,
            [button](const QString& text) { button->setEnabled(!text.isEmpty()); });
    buttons_->addWidget(button);
    return button;
}

void SearchDialog::finishLayout(QGridLayout* fields) {
    buttons_->addWidget(cancel_);
    buttons_->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons_);
    // Called from a derived constructor's body, so this virtual call reaches the dialog's own
    // retranslate. Called from SearchDialog's constructor it would reach only the base one.
    retranslate();
}

void SearchDialog::retranslate() {
    findLabel_->setText(tr("Find what:"));
    matchCase_->setText(tr("Match case"));
    findNext_->setText(tr("Find Next"));
    cancel_->setText(tr("Cancel"));
}

// Fills in only the text and the case. Whole words and direction keep whatever SearchArgs starts
// with unless a dialog's override sets them.
SearchArgs SearchDialog::args() const {
    SearchArgs a;
    a.SearchText = findText_->text().toStdString();
    a.Options.caseSensitive = matchCase_->isChecked();
    return a;
}

void SearchDialog::changeEvent(QEvent* event) {
    // Virtual dispatch: the dialog's own captions are reset, and the shared ones through its call
    // to SearchDialog::retranslate.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

FindDialog::FindDialog(QWidget* parent) : SearchDialog(parent) {
    setObjectName(QStringLiteral("FindDialog1"));
    wholeWord_ = new QCheckBox(this);
    direction_ = new QGroupBox(this);
    up_ = new QRadioButton(direction_);
    down_ = new QRadioButton(direction_);
    // Down is chosen at start, so a new dialog searches forward.
    down_->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction_);
    directionRow->addWidget(up_);
    directionRow->addWidget(down_);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel_, 0, 0);
    fields->addWidget(findText_, 0, 1, 1, 2);
    fields->addWidget(wholeWord_, 1, 0, 1, 2);
    fields->addWidget(matchCase_, 2, 0, 1, 2);
    // The direction box sits beside the two check boxes, spanning rows 1 and 2 of column 2.
    fields->addWidget(direction_, 1, 2, 2, 1);
    finishLayout(fields);
}

void FindDialog::retranslate() {
    SearchDialog::retranslate();
    setWindowTitle(tr("Find"));
    wholeWord_->setText(tr("Whole word"));
    direction_->setTitle(tr("Direction"));
    up_->setText(tr("Up"));
    down_->setText(tr("Down"));
}

SearchArgs FindDialog::args() const {
    SearchArgs a = SearchDialog::args();
    a.Options.wholeWords = wholeWord_->isChecked();
    a.Direction = down_->isChecked() ? SearchDirection::Forward : SearchDirection::Backward;
    return a;
}

ReplaceDialog::ReplaceDialog(QWidget* parent) : SearchDialog(parent) {
    setObjectName(QStringLiteral("ReplaceDialog1"));
    replaceLabel_ = new QLabel(this);
    replaceText_ = new QLineEdit(this);
    replaceText_->setObjectName(QStringLiteral("replaceText"));
    replaceLabel_->setBuddy(replaceText_);
    // Added after Find Next and before Cancel, so both share Find Next's rule of needing a
    // non-empty find text.
    replace_ = addButton();
    replaceAll_ = addButton();
    connect(replace_, &QPushButton::clicked, this, &ReplaceDialog::replaceRequested);
    connect(replaceAll_, &QPushButton::clicked, this, &ReplaceDialog::replaceAllRequested);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel_, 0, 0);
    fields->addWidget(findText_, 0, 1);
    fields->addWidget(replaceLabel_, 1, 0);
    fields->addWidget(replaceText_, 1, 1);
    fields->addWidget(matchCase_, 2, 0, 1, 2);
    // The empty row 3 takes the spare height, keeping the fields at the top.
    fields->setRowStretch(3, 1);
    finishLayout(fields);
    // The replace text is made after the shared fields: Tab goes to it from
    // the find text, as the fields stand.
    setTabOrder(findText_, replaceText_);
    setTabOrder(replaceText_, matchCase_);
}

void ReplaceDialog::retranslate() {
    SearchDialog::retranslate();
    setWindowTitle(tr("Replace"));
    replaceLabel_->setText(tr("Replace with:"));
    replace_->setText(tr("Replace"));
    replaceAll_->setText(tr("Replace All"));
}

SearchArgs ReplaceDialog::args() const {
    SearchArgs a = SearchDialog::args();
    a.ReplaceText = replaceText_->text().toStdString();
    a.Direction = SearchDirection::Forward;
    return a;
}

} // namespace sparvel
