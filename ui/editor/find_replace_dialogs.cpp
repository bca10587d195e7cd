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
namespace {

QPushButton* addButton(QVBoxLayout* column, QWidget* owner) {
    auto* button = new QPushButton(owner);
    button->setAutoDefault(false);
    column->addWidget(button);
    return button;
}

// The find button is the default: Enter in a text field searches.
void makeFindDefault(QPushButton* findNext, QLineEdit* findText) {
    findNext->setDefault(true);
    findNext->setEnabled(false);
    QObject::connect(findText, &QLineEdit::textChanged, findNext,
                     [findNext](const QString& text) { findNext->setEnabled(!text.isEmpty()); });
}

} // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindDialog1"));
    setModal(false);
    findLabel_ = new QLabel(this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("findText"));
    findLabel_->setBuddy(findText_);
    matchCase_ = new QCheckBox(this);
    wholeWord_ = new QCheckBox(this);
    direction_ = new QGroupBox(this);
    up_ = new QRadioButton(direction_);
    down_ = new QRadioButton(direction_);
    down_->setChecked(true);
    auto* directionRow = new QHBoxLayout(direction_);
    directionRow->addWidget(up_);
    directionRow->addWidget(down_);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel_, 0, 0);
    fields->addWidget(findText_, 0, 1, 1, 2);
    fields->addWidget(wholeWord_, 1, 0, 1, 2);
    fields->addWidget(matchCase_, 2, 0, 1, 2);
    fields->addWidget(direction_, 1, 2, 2, 1);

    auto* buttons = new QVBoxLayout;
    findNext_ = addButton(buttons, this);
    cancel_ = addButton(buttons, this);
    buttons->addStretch();
    makeFindDefault(findNext_, findText_);
    connect(findNext_, &QPushButton::clicked, this, &FindDialog::findRequested);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    retranslate();
}

void FindDialog::retranslate() {
    setWindowTitle(tr("Find"));
    findLabel_->setText(tr("Find what:"));
    matchCase_->setText(tr("Match case"));
    wholeWord_->setText(tr("Whole word"));
    direction_->setTitle(tr("Direction"));
    up_->setText(tr("Up"));
    down_->setText(tr("Down"));
    findNext_->setText(tr("Find Next"));
    cancel_->setText(tr("Cancel"));
}

SearchArgs FindDialog::args() const {
    SearchArgs a;
    a.SearchText = findText_->text().toStdString();
    a.Options.caseSensitive = matchCase_->isChecked();
    a.Options.wholeWords = wholeWord_->isChecked();
    a.Direction = down_->isChecked() ? SearchDirection::Forward : SearchDirection::Backward;
    return a;
}

void FindDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setModal(false);
    findLabel_ = new QLabel(this);
    replaceLabel_ = new QLabel(this);
    findText_ = new QLineEdit(this);
    findText_->setObjectName(QStringLiteral("findText"));
    replaceText_ = new QLineEdit(this);
    replaceText_->setObjectName(QStringLiteral("replaceText"));
    findLabel_->setBuddy(findText_);
    replaceLabel_->setBuddy(replaceText_);
    matchCase_ = new QCheckBox(this);

    auto* fields = new QGridLayout;
    fields->addWidget(findLabel_, 0, 0);
    fields->addWidget(findText_, 0, 1);
    fields->addWidget(replaceLabel_, 1, 0);
    fields->addWidget(replaceText_, 1, 1);
    fields->addWidget(matchCase_, 2, 0, 1, 2);
    fields->setRowStretch(3, 1);

    auto* buttons = new QVBoxLayout;
    findNext_ = addButton(buttons, this);
    replace_ = addButton(buttons, this);
    replaceAll_ = addButton(buttons, this);
    cancel_ = addButton(buttons, this);
    buttons->addStretch();
    makeFindDefault(findNext_, findText_);
    for (QPushButton* button : {replace_, replaceAll_}) {
        button->setEnabled(false);
        connect(findText_, &QLineEdit::textChanged, button,
                [button](const QString& text) { button->setEnabled(!text.isEmpty()); });
    }
    connect(findNext_, &QPushButton::clicked, this, &ReplaceDialog::findRequested);
    connect(replace_, &QPushButton::clicked, this, &ReplaceDialog::replaceRequested);
    connect(replaceAll_, &QPushButton::clicked, this, &ReplaceDialog::replaceAllRequested);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    retranslate();
}

void ReplaceDialog::retranslate() {
    setWindowTitle(tr("Replace"));
    findLabel_->setText(tr("Find what:"));
    replaceLabel_->setText(tr("Replace with:"));
    matchCase_->setText(tr("Match case"));
    findNext_->setText(tr("Find Next"));
    replace_->setText(tr("Replace"));
    replaceAll_->setText(tr("Replace All"));
    cancel_->setText(tr("Cancel"));
}

SearchArgs ReplaceDialog::args() const {
    SearchArgs a;
    a.SearchText = findText_->text().toStdString();
    a.ReplaceText = replaceText_->text().toStdString();
    a.Options.caseSensitive = matchCase_->isChecked();
    a.Direction = SearchDirection::Forward;
    return a;
}

void ReplaceDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace sparvel
