// The tube wizard's window on a display of its own (Xvfb, Mesa): cuts made
// from the catalogue are drawn on the tube (screenshots for people to look
// at), a click on a path selects it, the edit actions work on the selection
// through their dialogs, and "Genera" hands the host a program that the
// interpreter runs to its end.

#include "wizards/tube/cut_catalogue_picture.h"
#include "wizards/tube/cut_form.h"
#include "wizards/tube/pipe_cut_settings_page.h"
#include "wizards/tube/tube_dialogs.h"
#include "wizards/tube/tube_view_3d.h"

#include "config/settings/settings_sections.h"
#include "platform/ini_file.h"
#include "tests/interpreter/interp_fixture.h"
#include "tests/support/qt/typed_refusal.h"
#include "tests/support/temp_folder.h"
#include "ui_base/kit/scripted_dialog_service.h"

#include "tests/support/qt/image_colours.h"
#include "tests/support/qt/wait.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace sparvel::tube {
namespace {

class RecordingHost : public TubeCutHost {
public:
    TPipeCutSettings& pipeCutSettings() override { return settings; }
    int AAxisAlong() const override { return along; }
    void appendToEditor(const QString& text) override { editor += text; }

    TPipeCutSettings settings;
    int along = 0;
    QString editor;
};

using testing::countColour;

void save(QWidget& w, const char* name) {
    QDir().mkpath(SCREENSHOT_DIR);
    w.grab().save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name)));
}

class TubeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.settings.DiametroTubo = 80;
        host.settings.Lunghezzatubo = 1000;
        host.settings.Altezzasfondamento = 5;
        host.settings.AltezzaTaglio = 2;
        host.settings.DimSupX = 5;
        host.settings.DimSupY = 5;
        form = std::make_unique<TubeCutWindow>(host, dialogs);
        // Every value dialog is answered by the test: `fill` sets its values and
        // says "Ok" or "Annulla".
        form->setDialogRunner([this](QDialog& d) {
            asked.push_back(&d);
            return fill ? fill(d) : false;
        });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // A cut from a catalogue cell whose dialog takes only an X position or
    // the values of `setup`.
    void cut(int cell, double x, std::function<void(QDialog&)> setup = {}) {
        fill = [x, setup](QDialog& d) {
            if (auto* f = qobject_cast<PositionOnlyWindow*>(&d))
                f->values.positionX.value = x;
            if (auto* f = qobject_cast<SaddleWindow*>(&d))
                f->values.positionX.value = x;
            if (auto* f = qobject_cast<HoleWindow*>(&d))
                f->values.positionX.value = x;
            if (auto* f = qobject_cast<ElbowWindow*>(&d))
                f->values.positionX.value = x;
            if (setup)
                setup(d);
            return true;
        };
        form->pickCell(cell);
    }

    // A ring, a saddle on a wider pipe, a supported hole and an elbow cut.
    void fourCuts() {
        cut(8, 80, [](QDialog& d) { qobject_cast<ElbowWindow*>(&d)->values.angle.value = 0; });
        cut(0, 950, [](QDialog& d) { qobject_cast<SaddleWindow*>(&d)->values.baseDiameter.value = 120; });
        cut(1, 500, [](QDialog& d) { qobject_cast<HoleWindow*>(&d)->values.upperDiameter.value = 50; });
        cut(8, 250, [](QDialog& d) { qobject_cast<ElbowWindow*>(&d)->values.angle.value = 30; });
        ASSERT_EQ(form->cuts().CutCount(), 4u);
    }

    bool glReady() {
        form->pages()->setCurrentWidget(form->view()->parentWidget());
        form->view()->grabFramebuffer();
        return form->view()->glReady();
    }

    // Moves the pointer over `pos` of the view with no button held, then
    // clicks there, as the operator does.
    void hoverAndClick(QPointF pos) {
        TubeView3D* view = form->view();
        QMouseEvent move(QEvent::MouseMove, pos, view->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QMouseEvent press(QEvent::MouseButtonPress, pos, view->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, view->mapToGlobal(pos),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
    }

    // Where a path shows nearest the viewer: one of its points facing the camera.
    QPointF onScreen(size_t index) {
        const CutPath& path = form->cuts().path(index);
        const auto& cam = form->view()->camera();
        const Vec3 eye{cam.position.x, cam.position.y, cam.position.z};
        Vec3 best = scenePoint(path, path.points.front());
        for (const PointF& p : path.points) {
            const Vec3 s = scenePoint(path, p);
            if ((s - eye).length() < (best - eye).length())
                best = s;
        }
        return *form->view()->screenPoint(best);
    }

    RecordingHost host;
    ScriptedDialogService dialogs;
    std::unique_ptr<TubeCutWindow> form;
    std::function<bool(QDialog&)> fill;
    std::vector<QDialog*> asked;
};

TEST_F(TubeWindowTest, CutsAreDrawnOnTheTubeWithTheirStartMarkers) {
    fourCuts();
    if (!glReady())
        GTEST_SKIP() << "no OpenGL 3.3 core context";
    const QImage plain = form->view()->grabFramebuffer();
    save(*form, "tube_wizard_view");
    EXPECT_GT(countColour(plain, 255, 0, 0), 200) << "the cut paths in red";
    EXPECT_GT(countColour(plain, 0, 255, 0), 8) << "the green start markers";
    EXPECT_GT(countColour(plain, 150, 160, 175), 5000) << "the tube";

    form->pages()->setCurrentIndex(0);
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), form->catalogue()->mapToGlobal(QPointF(200, 200)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->catalogue(), &move);
    save(*form, "tube_wizard_catalogue");
    form->pages()->setCurrentIndex(2);
    save(*form, "tube_wizard_settings");
}

TEST_F(TubeWindowTest, AClickOnAPathSelectsItAndASecondLetsItGo) {
    fourCuts();
    if (!glReady())
        GTEST_SKIP() << "no OpenGL 3.3 core context";
    EXPECT_FALSE(form->action("Elimina")->isEnabled());
    hoverAndClick(onScreen(2));
    ASSERT_EQ(form->cuts().selection(), std::optional<size_t>(2));
    EXPECT_TRUE(form->action("Elimina")->isEnabled());
    EXPECT_TRUE(form->action("Posizione")->isEnabled());
    const QImage selected = form->view()->grabFramebuffer();
    save(*form, "tube_wizard_selected");
    EXPECT_GT(countColour(selected, 255, 255, 0), 50) << "the selection in yellow";

    // Over the path again without a click: still the selection, not hovered.
    hoverAndClick(onScreen(2));
    EXPECT_FALSE(form->cuts().selection());
    EXPECT_FALSE(form->action("Elimina")->isEnabled());

    // Empty space picks nothing.
    hoverAndClick(QPointF(5, 5));
    EXPECT_FALSE(form->cuts().selection());
    EXPECT_FALSE(form->cuts().hovered());
}

TEST_F(TubeWindowTest, HoverShowsThePathInOrange) {
    fourCuts();
    if (!glReady())
        GTEST_SKIP() << "no OpenGL 3.3 core context";
    const QPointF at = onScreen(0);
    QMouseEvent move(QEvent::MouseMove, at, form->view()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form->view(), &move);
    EXPECT_EQ(form->cuts().hovered(), std::optional<size_t>(0));
    EXPECT_GT(countColour(form->view()->grabFramebuffer(), 255, 165, 0), 50);
}

// The catalogue's rows: the status bar names the cell under the pointer, a
// press on its frame asks with the cell's dialog on the view page.
TEST_F(TubeWindowTest, CatalogueNamesTheCellAndAPressAsksForItsValues) {
    CataloguePicture* picture = form->catalogue();
    const auto moveTo = [&](QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &e);
    };
    moveTo({150, 81});
    EXPECT_EQ(picture->currentCut(), std::optional<int>(0));
    EXPECT_EQ(form->statusText(), QString::fromUtf8("Raccordo T 90° tubo diametro inferiore:Taglio"));
    moveTo({150, 80});
    EXPECT_FALSE(picture->currentCut());
    EXPECT_TRUE(form->statusText().isEmpty());
    moveTo({451, 380});
    EXPECT_EQ(picture->currentCut(), std::optional<int>(11));

    fill = [](QDialog&) { return false; }; // "Annulla"
    moveTo({480, 300});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(480, 300), picture->mapToGlobal(QPointF(480, 300)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(qobject_cast<PositionOnlyWindow*>(asked[0])) << "cell 11 asks only for the position";
    EXPECT_EQ(form->pages()->currentWidget(), form->view()->parentWidget());
    EXPECT_EQ(form->cuts().CutCount(), 0u);
}

// Posizione, Duplica, Ruota, Direzione, Elimina and Elimina tutto on the
// selected cut, each through its dialog.
TEST_F(TubeWindowTest, EditActionsChangeTheSelectedCut) {
    cut(0, 400, [](QDialog& d) { qobject_cast<SaddleWindow*>(&d)->values.baseDiameter.value = 100; });
    TubeCutList& cuts = const_cast<TubeCutList&>(form->cuts());
    cuts.hover(0);
    cuts.click();
    form->updateActions();

    // Duplica with "Annulla" makes nothing; with Relativo and 100 a copy 100 mm on.
    fill = [](QDialog&) { return false; };
    form->DuplicaExecute();
    EXPECT_EQ(cuts.CutCount(), 1u);
    fill = [](QDialog& d) {
        auto* f = qobject_cast<PositionWindow*>(&d);
        f->values.relative = true;
        f->values.positionX.value = 100;
        return true;
    };
    form->DuplicaExecute();
    ASSERT_EQ(cuts.CutCount(), 2u);
    EXPECT_EQ(cuts.selection(), std::optional<size_t>(1));
    EXPECT_FLOAT_EQ(cuts.path(1).xPosition, 500);
    EXPECT_EQ(cuts.path(1).points, cuts.path(0).points);

    // Posizione shows the selection's place and sets a new one.
    fill = [](QDialog& d) {
        auto* f = qobject_cast<PositionWindow*>(&d);
        EXPECT_EQ(f->values.positionX.value, 500);
        f->values.relative = false;
        f->values.positionX.value = 700;
        return true;
    };
    form->PosizioneExecute();
    EXPECT_FLOAT_EQ(cuts.path(1).xPosition, 700);

    fill = [](QDialog& d) {
        qobject_cast<CutRotationWindow*>(&d)->angle.value = 90;
        return true;
    };
    form->RuotaExecute();
    EXPECT_EQ(cuts.path(1).rotation, 90);
    // The marker follows the rotated first point.
    const Vec3 marker = cuts.marker(1);
    const Vec3 first = scenePoint(cuts.path(1), cuts.path(1).points.front());
    EXPECT_NEAR((marker - first).length(), 0, 1e-9);

    fill = [](QDialog& d) {
        auto* f = qobject_cast<CutDirectionWindow*>(&d);
        EXPECT_TRUE(f->left()) << "an unrolled cut preselects Sinistra";
        f->setRight(true);
        return true;
    };
    form->DirezioneExecute();
    EXPECT_EQ(cuts.path(1).roll, 180);

    form->EliminaExecute();
    EXPECT_EQ(cuts.CutCount(), 1u);
    EXPECT_FALSE(cuts.selection());
    EXPECT_FALSE(form->action("Duplica")->isEnabled());

    // Elimina tutto asks first; "No" keeps the cuts.
    dialogs.answers = {QMessageBox::No, QMessageBox::Yes};
    form->EliminatuttoExecute();
    EXPECT_EQ(cuts.CutCount(), 1u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Cancella i percorsi");
    EXPECT_EQ(dialogs.shown[0].text, "Questo cancellerà tutti i percorsi di taglio. Procedere?");
    form->EliminatuttoExecute();
    EXPECT_EQ(cuts.CutCount(), 0u);
    EXPECT_FALSE(form->action("Genera")->isEnabled());
    EXPECT_FALSE(form->action("Eliminatutto")->isEnabled());
}

// "Genera" on both generators: the text goes to the host's editor, each copy
// after the last, and the interpreter runs it to its end.
TEST_F(TubeWindowTest, GeneraHandsTheHostAProgramTheInterpreterRuns) {
    fourCuts();
    cut(2, 700, [](QDialog& d) { // a 45 degree saddle
        auto* f = qobject_cast<SaddleWindow*>(&d);
        f->values.baseDiameter.value = 100;
        f->values.angle.value = 60;
    });
    fill = [](QDialog& d) {
        auto* f = qobject_cast<RectangleWindow*>(&d);
        f->values.positionX.value = 150;
        f->values.sizeX.value = 40;
        f->values.sizeY.value = 30;
        return true;
    };
    form->rectangleClick();
    ASSERT_EQ(form->cuts().CutCount(), 6u);
    for (const bool aAxis : {true, false}) {
        host.settings.PipeCutUseAAxis = aAxis;
        host.editor.clear();
        form->generateClick();
        ASSERT_FALSE(host.editor.isEmpty());
        EXPECT_EQ(host.editor, form->generatedProgram());
        EXPECT_TRUE(host.editor.endsWith(QStringLiteral("M5\n")));
        std::vector<std::string> lines;
        for (const QString& l : host.editor.split('\n', Qt::SkipEmptyParts))
            lines.push_back(l.toStdString());
        // High X first: the saddle at 950 opens the program.
        EXPECT_EQ(lines.front(), "(Taglio raccordo. Quota X=950.000)");
        lines.push_back("M2");
        interp::test::InterpHarness harness;
        EXPECT_EQ(harness.program(lines), interp::RS274NGC_EXIT) << (aAxis ? "A axis" : "Y rotary");
    }
    form->generateClick();
    EXPECT_EQ(host.editor, form->generatedProgram() + form->generatedProgram());
}

// A diameter change clears the cuts built for the old tube when the page
// changes; a new cut height leaves them and the view's tube follows the length.
TEST_F(TubeWindowTest, ATubeSettingChangeTakesEffectOnThePageChange) {
    fourCuts();
    form->pages()->setCurrentWidget(form->settingsPage());
    TPBNumEdit* height = form->settingsPage()->numberEdit("AltezzaTaglio");
    height->setFocus();
    height->selectAll();
    QTest::keyClicks(height, "3");
    EXPECT_EQ(host.settings.AltezzaTaglio, 2) << "taken only as the field is left";
    QTest::keyClick(height, Qt::Key_Tab);
    EXPECT_EQ(host.settings.AltezzaTaglio, 3);
    TPBNumEdit* length = form->settingsPage()->numberEdit("Lunghezzatubo");
    length->setFocus();
    length->selectAll();
    QTest::keyClicks(length, "1500");
    // The page change takes the length as it leaves the field.
    form->pages()->setCurrentIndex(1);
    EXPECT_EQ(form->cuts().CutCount(), 4u);
    EXPECT_EQ(form->view()->tube().length, 1500);

    form->pages()->setCurrentWidget(form->settingsPage());
    TPBNumEdit* diameter = form->settingsPage()->numberEdit("DiametroTubo");
    diameter->setFocus();
    diameter->selectAll();
    // Leaving it at 0 is refused: the settings keep the diameter they had.
    QTest::keyClicks(diameter, "0");
    length->setFocus();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(host.settings.DiametroTubo, 80);
    EXPECT_EQ(diameter->refusal().toStdString(),
              "Diametro tubo: the value must lie between 1.000 and 10000.000.");
    diameter->setFocus();
    diameter->selectAll();
    QTest::keyClicks(diameter, "60");
    QTest::keyClick(diameter, Qt::Key_Tab);
    EXPECT_EQ(host.settings.DiametroTubo, 60);
    form->pages()->setCurrentIndex(0);
    EXPECT_EQ(form->cuts().CutCount(), 0u);
    EXPECT_EQ(form->view()->tube().radius, 30);

    // The check boxes write their settings too.
    form->settingsPage()->checkBox("ReverseOrder")->setChecked(true);
    EXPECT_TRUE(host.settings.ReverseOrder);
}

// The heights of a fresh install show 0, and a 0 typed is taken as shown.
TEST_F(TubeWindowTest, TheHeightsTakeTheZeroTheyShow) {
    host.settings.Altezzasfondamento = 0;
    host.settings.AltezzaTaglio = 0;
    form->settingsPage()->refresh();
    form->pages()->setCurrentWidget(form->settingsPage());
    TPBNumEdit* length = form->settingsPage()->numberEdit("Lunghezzatubo");
    struct Case {
        const char* name;
        double TPipeCutSettings::*member;
    };
    for (const Case c : {Case{"Altezzasfondamento", &TPipeCutSettings::Altezzasfondamento},
                         Case{"AltezzaTaglio", &TPipeCutSettings::AltezzaTaglio}}) {
        SCOPED_TRACE(c.name);
        TPBNumEdit* height = form->settingsPage()->numberEdit(c.name);
        EXPECT_EQ(height->text(), "0.000");
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "4");
        length->setFocus();
        EXPECT_EQ(host.settings.*c.member, 4);
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, "0");
        length->setFocus();
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(length->hasFocus());
        EXPECT_EQ(height->refusal().toStdString(), "");
        EXPECT_EQ(host.settings.*c.member, 0);
    }
}

// "Diametro tubo" typed beyond its range (1 to 10000) is never stored, whatever
// the operator does next: the window refuses to close on it, showing why at
// the field; a page change brings the settings back with the refusal. The
// settings file written afterwards still holds the diameter taken before.
TEST_F(TubeWindowTest, ARefusedSettingIsNeverStoredWhateverLeavesIt) {
    struct Case {
        const char* how;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"Escape", [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"the close button", [this] { form->close(); }},
        {"another page", [this] { form->pages()->setCurrentWidget(form->view()->parentWidget()); }},
    };
    test_support::TempFolder folder("tube-settings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        form->pages()->setCurrentWidget(form->settingsPage());
        TPBNumEdit* diameter = form->settingsPage()->numberEdit("DiametroTubo");
        diameter->setFocus();
        diameter->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "20000");
        c.leave();
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_EQ(host.settings.DiametroTubo, 80);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->pages()->currentWidget(), form->settingsPage());
        EXPECT_TRUE(diameter->hasFocus());
        EXPECT_EQ(test_support::refusalShown(*form).toStdString(),
                  "Diametro tubo: the value must lie between 1.000 and 10000.000.");
        IniFile ini((folder.path() / "Sparvel.ini").string());
        ruWritePipeCutData(ini, host.settings);
        EXPECT_EQ(IniFile(ini.FileName()).ReadString(kPipeCutSection, "DiametroTubo", ""), "80");
    }
    // A diameter the field takes closes the window, and is stored.
    TPBNumEdit* diameter = form->settingsPage()->numberEdit("DiametroTubo");
    diameter->selectAll();
    QTest::keyClicks(diameter, "60");
    QTest::keyClick(diameter, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(host.settings.DiametroTubo, 60);
}

// "Genera" checks the settings page too when another page is shown: a
// diameter typed there while another window came up, and never taken, makes
// no program and shows the field with the reason.
TEST_F(TubeWindowTest, GenerateRefusesASettingTypedOnThePageBehind) {
    fourCuts();
    form->pages()->setCurrentWidget(form->settingsPage());
    TPBNumEdit* diameter = form->settingsPage()->numberEdit("DiametroTubo");
    diameter->setFocus();
    diameter->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "20000");
    // Another window comes to the front: that is no leaving of the field.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->pages()->setCurrentWidget(form->view()->parentWidget());
    form->action("Genera")->trigger();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_TRUE(host.editor.isEmpty()) << host.editor.toStdString();
    EXPECT_EQ(form->pages()->currentWidget(), form->settingsPage());
    EXPECT_EQ(form->focusWidget(), diameter);
    EXPECT_EQ(diameter->refusal().toStdString(),
              "Diametro tubo: the value must lie between 1.000 and 10000.000.");
    EXPECT_EQ(host.settings.DiametroTubo, 80);
}

// Every number of the settings has a name of its own, for its refusals and
// for assistive tools; the two support sizes are told apart.
TEST_F(TubeWindowTest, EverySettingsNumberHasAnAccessibleNameOfItsOwn) {
    QStringList names;
    for (TPBNumEdit* field : form->settingsPage()->findChildren<TPBNumEdit*>()) {
        EXPECT_FALSE(field->accessibleName().isEmpty()) << field->objectName().toStdString();
        EXPECT_EQ(field->accessibleName(), field->caption());
        names << field->accessibleName();
    }
    EXPECT_EQ(names.size(), 11);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 11) << names.join(" | ").toStdString();
    EXPECT_EQ(form->settingsPage()->numberEdit("DimSupY")->accessibleName(),
              "Dimensione supporti Y");
}

TEST_F(TubeWindowTest, ATubeWithoutSizeRefusesCutsWithAMessage) {
    host.settings.DiametroTubo = 0;
    fill = [](QDialog&) { return true; };
    form->pickCell(8);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(form->cuts().CutCount(), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].icon, DialogService::Icon::Warning);
    // Shown as it was read, the diameter does not hold the window.
    form->settingsPage()->refresh();
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

} // namespace
} // namespace sparvel::tube
