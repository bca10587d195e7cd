// The tube wizard and the configuration window side by side, as an operator
// of a tube cutter uses them: what is set in the wizard for the job at hand
// (the tube's diameter, the heights, the rotary A axis) stays under the cuts
// built on it whether the configuration window is opened and cancelled or
// saved, and "Genera" writes every figure for that one tube.

#include "window_fixture.h"

#include "platform/ini_file.h"
#include "tests/support/qt/wait.h"
#include "ui_base/kit/num_edit.h"
#include "wizards/tube/cut_form.h"
#include "wizards/tube/pipe_cut_settings_page.h"
#include "wizards/tube/tube_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

namespace sparvel::test {
namespace {

// The stored tube: 80 mm, Y as the rotary axis, both heights 0.
const char* const kSettings = "[Settings]\nLanguage=1\nCheckForUpdates=0\n"
                              "[PipeCut]\nDiametroTubo=80\nAltezzaSfondamento=0\n"
                              "AltezzaTaglio=0\nPipeCutUseAAxis=0\n";

class TubeWizardWindowTest : public WindowFixture {
protected:
    void SetUp() override {
        makeWindow(kSettings);
        window->show();
        QApplication::setActiveWindow(window.get());
        wizard = window->findChild<tube::TubeCutWindow*>("CutForm");
        ASSERT_NE(wizard, nullptr);
        // The hole's own dialog is answered here: a 50 mm pipe joining at X 500.
        wizard->setDialogRunner([](QDialog& d) {
            auto* hole = qobject_cast<tube::HoleWindow*>(&d);
            if (hole == nullptr)
                return false;
            hole->values.positionX.value = 500;
            hole->values.upperDiameter.value = 50;
            return true;
        });
    }

    // Opens the wizard from its command, does `act` in it and closes it.
    void inWizard(const std::function<void()>& act) {
        bool done = false;
        QTimer::singleShot(0, wizard, [&] {
            wizard->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(wizard));
            act();
            done = true;
            wizard->reject();
        });
        window->action("TaglioTubi")->trigger();
        ASSERT_TRUE(done) << "the wizard did not open";
    }

    // Opens the configuration window from its command and closes it with
    // `button` ("btCancel" or "ConfirmBt").
    void configuration(const char* button) {
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QWidget* config = QApplication::activeModalWidget();
            ASSERT_NE(config, nullptr);
            config->findChild<QPushButton*>(button)->click();
            closed = true;
        });
        window->action("Configure")->trigger();
        ASSERT_TRUE(closed) << "the configuration window did not open";
    }

    tube::PipeCutSettingsPage* page() const { return wizard->settingsPage(); }

    // Types `text` into a field of the settings page and leaves it with Tab.
    void typeSetting(const char* name, const char* text) {
        wizard->pages()->setCurrentWidget(page());
        TPBNumEdit* edit = page()->numberEdit(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_EQ(edit->refusal(), QString()) << name;
    }

    // What the operator reads on the settings page.
    struct Shown {
        QString diameter, pierce, cut;
        bool aAxis;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << s.diameter.toStdString() << " " << s.pierce.toStdString() << " "
                << s.cut.toStdString() << (s.aAxis ? " A" : " Y");
        }
    };
    Shown shown() const {
        return {page()->numberEdit("DiametroTubo")->text(),
                page()->numberEdit("Altezzasfondamento")->text(),
                page()->numberEdit("AltezzaTaglio")->text(),
                page()->checkBox("PipeCutUseAAxis")->isChecked()};
    }

    // "Genera" on the view page; the program it wrote.
    QString genera() {
        QString program;
        inWizard([&] {
            wizard->pages()->setCurrentIndex(1);
            wizard->action("Genera")->trigger();
            program = wizard->generatedProgram();
        });
        return program;
    }

    tube::TubeCutWindow* wizard = nullptr;
};

TEST_F(TubeWizardWindowTest, TheConfigurationWindowLeavesTheWizardsTubeAndItsCutsAlone) {
    // This job's tube: 100 mm, pierced 5 mm and cut 2 mm above it, on the A axis;
    // a hole for a 50 mm pipe built on it.
    Shown set;
    inWizard([&] {
        typeSetting("DiametroTubo", "100");
        typeSetting("Altezzasfondamento", "5");
        typeSetting("AltezzaTaglio", "2");
        QCheckBox* aAxis = page()->checkBox("PipeCutUseAAxis");
        aAxis->setFocus();
        QTest::keyClick(aAxis, Qt::Key_Space);
        wizard->pages()->setCurrentIndex(0);
        wizard->pickCell(1);
        ASSERT_EQ(wizard->cuts().CutCount(), 1u);
        set = shown();
    });
    ASSERT_EQ(set, (Shown{"100.000", "5.000", "2.000", true}));
    const QString before = genera();
    // The A-axis program for the 100 mm tube: pierce at 50 + 5, cut at 50 + 2.
    ASSERT_TRUE(before.contains(" Y0 Z55.000 A")) << before.toStdString();
    ASSERT_TRUE(before.contains("\nG1 Z52.000 F")) << before.toStdString();

    for (const char* button : {"btCancel", "ConfirmBt"}) {
        SCOPED_TRACE(button);
        configuration(button);
        inWizard([&] {
            EXPECT_EQ(shown(), set);
            EXPECT_EQ(wizard->cuts().CutCount(), 1u);
        });
        // Heights, angles and feeds all for the tube the hole was built on.
        EXPECT_EQ(genera(), before);
    }
    // Save wrote what the wizard holds, not the stored tube read back.
    IniFile saved((folder.path() / "Sparvel.ini").string());
    EXPECT_EQ(saved.ReadFloat("PipeCut", "DiametroTubo", 0), 100);
    EXPECT_EQ(saved.ReadFloat("PipeCut", "AltezzaSfondamento", 0), 5);
    EXPECT_EQ(saved.ReadFloat("PipeCut", "AltezzaTaglio", 0), 2);
    EXPECT_TRUE(saved.ReadBool("PipeCut", "PipeCutUseAAxis", false));
}

} // namespace
} // namespace sparvel::test
