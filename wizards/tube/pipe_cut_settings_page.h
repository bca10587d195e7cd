#pragma once
// The page "Impostazioni" of the tube wizard: the torch, piston and feed
// settings of the generator and the tube's own sizes, bound to the settings
// of section PipeCut that the main settings file keeps. A number is stored
// once its field takes it (a text the field refuses never is), a text or a
// check at once; the settings file writes them.

#include "config/settings/program_settings.h"
#include "wizards/tube/cut_catalogue.h"

#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace sparvel {
class TPBNumEdit;
}

namespace sparvel::tube {

class TubeFieldBinding;

class PipeCutSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `settings` must outlive the page.
    PipeCutSettingsPage(TPipeCutSettings& settings, QWidget* parent = nullptr);

    // Shows the settings again (they may have been read from the file since).
    void refresh();
    void setTexts();

    // The control named as in the settings, for the window's tests.
    TPBNumEdit* numberEdit(const char* name) const;
    QLineEdit* textEdit(const char* name) const;
    QCheckBox* checkBox(const char* name) const;

signals:
    // LunghezzatuboChange: the tube's diameter, length, pierce or cut height
    // was edited; `diameter` when it was the diameter.
    void tubeParameterEdited(bool diameter);

private:
    struct NumberBinding {
        const char* name;
        double TPipeCutSettings::*member;
        NumberField field;
        TubeFieldBinding* binding = nullptr;
    };
    struct TextBinding {
        const char* name;
        std::string TPipeCutSettings::*member;
        QLineEdit* edit = nullptr;
    };
    struct CheckBinding {
        const char* name;
        const char* text;
        bool TPipeCutSettings::*member;
        QCheckBox* box = nullptr;
    };

    TPBNumEdit* makeNumber(size_t index);
    QLineEdit* makeText(size_t index);
    // A field with a short caption before it, inside one cell of a row.
    QWidget* labelled(const char* caption, QWidget* field);
    void addRow(QGridLayout* grid, const char* label, std::vector<QWidget*> fields);

    TPipeCutSettings& settings_;
    std::array<NumberBinding, 11> numbers_;
    std::array<TextBinding, 5> texts_;
    std::array<CheckBinding, 2> checks_;
    std::vector<std::pair<QLabel*, const char*>> labels_;
    // Each number field's name in refusals and for assistive tools: its row's
    // label, and the short caption before it where the row has two.
    struct FieldCaption {
        TPBNumEdit* edit;
        const char* row;
        const char* part;
    };
    std::vector<FieldCaption> captions_;
    std::vector<std::pair<TPBNumEdit*, const char*>> parts_;
};

} // namespace sparvel::tube
