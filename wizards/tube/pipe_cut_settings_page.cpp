/*
 * Binds the TPipeCutSettings fields to the settings page's widgets through three tables of
 * pointers to members: numbers with their ranges, text commands and check boxes. The constructor
 * lays out one grid row per caption and picks each field by its index in those tables. Each widget
 * writes straight into settings_ as the operator edits it, and refresh() copies settings_ back
 * into the widgets. labels_, parts_ and captions_ keep the untranslated texts so setTexts can
 * translate them again and give each numeric field a caption made from its row and, where it has
 * one, its part.
 */
#include "wizards/tube/pipe_cut_settings_page.h"
#include "wizards/tube/built_in_text.h"

#include "wizards/tube/tube_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstring>

namespace sparvel::tube {

namespace {

using S = TPipeCutSettings;

// The cap keeps numeric and command fields narrow, and the row's stretch takes the remaining
// width.
constexpr int kFieldWidth = 140;

// The fields whose change alters the tube in the view.
bool isTubeParameter(const char* name) {
    // Only these four names make an edit signal tubeParameterEdited; feeds, dwells and commands
    // change the program alone.
    for (const char* n : {"DiametroTubo", "Lunghezzatubo", "Altezzasfondamento", "AltezzaTaglio"})
        if (std::strcmp(n, name) == 0)
            return true;
    return false;
}

} // namespace

// The second value of each range is the lowest the field takes (0.001 keeps feeds above zero, 1
// keeps the diameter and length at least 1) and the third the highest.
PipeCutSettingsPage::PipeCutSettingsPage(TPipeCutSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings),
      numbers_{{
          {"YDist", &S::YDist, {0, 1, 100000}},
          // Feeds above zero, dwells not below it.
          {"Feed", &S::Feed, {0, 0.001, 500000}},
          {"FeedSF", &S::FeedSF, {0, 0.001, 500000}},
          {"TPistone", &S::TPistone, {0, 0, 10000}},
          {"TSfondamento", &S::TSfondamento, {0, 0, 10000}},
          {"DiametroTubo", &S::DiametroTubo, {0, 1, 10000}},
          {"Lunghezzatubo", &S::Lunghezzatubo, {0, 1, 10000}},
          // The heights take 0, the torch at the surface: it is what a fresh
          // install holds and shows, and what every file it wrote keeps.
          {"Altezzasfondamento", &S::Altezzasfondamento, {0, 0, 10000}},
          {"AltezzaTaglio", &S::AltezzaTaglio, {0, 0, 10000}},
          {"DimSupX", &S::DimSupX, {0, 0, 100}},
          {"DimSupY", &S::DimSupY, {0, 0, 100}},
      }},
      texts_{{
          {"CMPistoneON", &S::CMPistoneON},
          {"CMPistoneOFF", &S::CMPistoneOFF},
          {"CMTorciaON", &S::CMTorciaON},
          {"CMTorciaOFF", &S::CMTorciaOFF},
          {"CMPostTorch", &S::CMPostTorch},
      }},
      checks_{{
          {"PipeCutUseAAxis", "Usa Asse A", &S::PipeCutUseAAxis},
          {"ReverseOrder", "Ordine di lavorazione invertito", &S::ReverseOrder},
      }} {
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The fields keep a width for numbers and short commands; the rest stays free.
    auto* row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    // The indices refer to the order of numbers_ and texts_ above (0 is YDist, 5 DiametroTubo, 9
    // and 10 the supports), so reordering a table means renumbering these calls.
    addRow(grid, "Distanza asse Y per 360 gradi: ", {makeNumber(0)});
    // Not marked: the catalogue check extracts ASCII texts only; its entry is in
    // the catalogues all the same.
    addRow(grid, "Velocità taglio:", {makeNumber(1)});
    addRow(grid, "Vel. Sfondamento", {makeNumber(2)});
    addRow(grid, "Comando pistone:",
           {labelled("ON", makeText(0)), labelled("OFF", makeText(1))});
    addRow(grid, "Tempo discessa pistone:", {makeNumber(3)});
    addRow(grid, "Tempo sfondamento:", {makeNumber(4)});
    addRow(grid, "Comando Torcia:",
           {labelled("ON", makeText(2)), labelled("OFF", makeText(3))});
    addRow(grid, "Comando Post Torcia:", {makeText(4)});
    addRow(grid, "Diametro tubo:", {makeNumber(5)});
    addRow(grid, "Lunghezza del tubo:", {makeNumber(6)});
    addRow(grid, "Altezza sfondamento", {makeNumber(7)});
    addRow(grid, "Altezza taglio", {makeNumber(8)});
    addRow(grid, "Dimensione supporti:",
           {labelled("X", makeNumber(9)), labelled("Y", makeNumber(10))});
    // The check boxes come after every numeric and text row, each on a new row spanning columns
    // 1–2 with no row caption, since their text is on the box.
    for (CheckBinding& c : checks_) {
        c.box = new QCheckBox(this);
        c.box->setObjectName(QString::fromLatin1(c.name));
        // A toggle writes the bool straight into the settings, through the binding's own member
        // pointer.
        connect(c.box, &QCheckBox::toggled, this, [this, &c](bool on) { settings_.*c.member = on; });
        grid->addWidget(c.box, grid->rowCount(), 1, 1, 2);
    }
    // Texts are set before refresh, and refresh fills the values from settings_ as they are now.
    setTexts();
    refresh();
}

TPBNumEdit* PipeCutSettingsPage::makeNumber(size_t index) {
    NumberBinding& b = numbers_[index];
    b.binding = new TubeFieldBinding(b.field, this);
    b.binding->edit()->setObjectName(QString::fromLatin1(b.name));
    b.binding->edit()->setMaximumWidth(kFieldWidth);
    // The binding's value is copied into settings_, and a tube parameter also reports whether it
    // is the diameter: editing Lunghezzatubo emits false, DiametroTubo true, and Feed nothing.
    connect(b.binding, &TubeFieldBinding::valueEdited, this, [this, &b] {
        settings_.*b.member = b.field.value;
        if (isTubeParameter(b.name))
            emit tubeParameterEdited(std::strcmp(b.name, "DiametroTubo") == 0);
    });
    return b.binding->edit();
}

QLineEdit* PipeCutSettingsPage::makeText(size_t index) {
    TextBinding& b = texts_[index];
    b.edit = new QLineEdit(this);
    b.edit->setObjectName(QString::fromLatin1(b.name));
    b.edit->setMaximumWidth(kFieldWidth);
    // textEdited comes only from typing, not from setText, so refresh() does not write the same
    // text back into the settings.
    connect(b.edit, &QLineEdit::textEdited, this,
            [this, &b](const QString& text) { settings_.*b.member = text.toStdString(); });
    return b.edit;
}

QWidget* PipeCutSettingsPage::labelled(const char* caption, QWidget* field) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(box);
    labels_.emplace_back(label, caption);
    // Only numeric fields are recorded as parts, so only they get the part label ("X", "Y") added
    // to their caption; the ON/OFF command fields get a label only.
    if (auto* edit = qobject_cast<TPBNumEdit*>(field))
        parts_.emplace_back(edit, caption);
    row->addWidget(label);
    row->addWidget(field, 1);
    return box;
}

void PipeCutSettingsPage::addRow(QGridLayout* grid, const char* label, std::vector<QWidget*> fields) {
    // Each call opens a new grid row below everything added so far.
    const int row = grid->rowCount();
    auto* caption = new QLabel(this);
    labels_.emplace_back(caption, label);
    grid->addWidget(caption, row, 0);
    for (size_t i = 0; i < fields.size(); ++i) {
        // A row with one field spans two columns, so it lines up with rows holding a pair.
        grid->addWidget(fields[i], row, static_cast<int>(i) + 1, 1, fields.size() == 1 ? 2 : 1);
        // A numeric field placed directly takes the row label alone as its caption.
        if (auto* edit = qobject_cast<TPBNumEdit*>(fields[i]))
            captions_.push_back({edit, label, nullptr});
        // parts_ holds the labelled numeric fields of every row so far; isAncestorOf matches only
        // the one inside this row's box, which then gets the row label and its part.
        for (const auto& [edit, part] : parts_)
            if (fields[i]->isAncestorOf(edit))
                captions_.push_back({edit, label, part});
    }
}

void PipeCutSettingsPage::refresh() {
    for (NumberBinding& b : numbers_) {
        // The binding's field gets the stored value before binding->refresh() shows it.
        b.field.value = settings_.*b.member;
        b.binding->refresh();
    }
    for (TextBinding& b : texts_)
        b.edit->setText(QString::fromStdString(settings_.*b.member));
    // setChecked emits toggled only on a real change, and the handler then writes the same value
    // back.
    for (CheckBinding& c : checks_)
        c.box->setChecked(settings_.*c.member);
}

void PipeCutSettingsPage::setTexts() {
    for (const auto& [label, text] : labels_)
        label->setText(builtIn(text));
    for (CheckBinding& c : checks_)
        c.box->setText(builtIn(c.text));
    for (const FieldCaption& c : captions_) {
        // For example, the row "Dimensione supporti:" with part "X" gives the caption "Dimensione
        // supporti X": the row is trimmed and loses its final colon before the part is added.
        QString name = builtIn(c.row).trimmed();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        if (c.part != nullptr)
            name += QLatin1Char(' ') + builtIn(c.part);
        c.edit->setCaption(name.trimmed());
    }
}

// The lookup is by table name, and null means no field of that name; the two below work the same
// way.
TPBNumEdit* PipeCutSettingsPage::numberEdit(const char* name) const {
    for (const NumberBinding& b : numbers_)
        if (std::strcmp(b.name, name) == 0)
            return b.binding->edit();
    return nullptr;
}

QLineEdit* PipeCutSettingsPage::textEdit(const char* name) const {
    for (const TextBinding& b : texts_)
        if (std::strcmp(b.name, name) == 0)
            return b.edit;
    return nullptr;
}

QCheckBox* PipeCutSettingsPage::checkBox(const char* name) const {
    for (const CheckBinding& c : checks_)
        if (std::strcmp(c.name, name) == 0)
            return c.box;
    return nullptr;
}

} // namespace sparvel::tube
