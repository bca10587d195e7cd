// The two drilling windows offscreen: options shown by mode, the exclusion
// list, the checks' messages through a scripted dialog service, the program
// handed out, the tool diameter box, the angles, and a screenshot of each
// window with its preview.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

#include "ui_base/kit/num_edit.h"
#include "wizards/drilling/circular_drilling_dialog.h"
#include "wizards/drilling/linear_drilling_dialog.h"
#include "wizards/drilling/preview_box.h"
#include "tests/support/qt/wait.h"

namespace sparvel::drilling {
namespace {

// One application for the whole run, offscreen unless told otherwise; it is
// destroyed after the last test so that the font caches go with it.
class ApplicationEnvironment : public ::testing::Environment {
public:
    // The platform is set to offscreen only when QT_QPA_PLATFORM is empty, so one given in the
    // environment wins; the one QApplication then serves every test.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to argc and argv, so they are members that live as long as
    // app_.
    int argc_ = 1;
    // A writable buffer, because argv holds char* rather than const char*.
    char name_[32] = "wizards_drilling_window_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; gtest takes ownership of the environment and calls
// SetUp before the first test.
[[maybe_unused]] ::testing::Environment* const kApplication =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Records every message; answers input boxes from a script.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        std::string kind;
        QString caption, text;
        // Defaulted equality lets whole vectors of recorded messages be compared.
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    std::deque<std::optional<QString>> inputs;

    void message(Icon icon, const QString& caption, const QString& text) override {
        // Any icon other than Warning is recorded as information.
        shown.push_back({icon == Icon::Warning ? "warning" : "information", caption, text});
    }
    // Always answers Ok, so a question such as the overlap warning lets generation go on.
    QMessageBox::StandardButton question(Icon, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons) override {
        shown.push_back({"question", caption, text});
        return QMessageBox::Ok;
    }
    std::optional<QString> textInput(const QString& caption, const QString& prompt,
                                     const QString& text) override {
        // The prompt and the box's initial text are recorded joined by '|'. Each call pops one
        // scripted answer, so the script must hold one for each box the test opens; nullopt stands
        // for a cancelled box.
        shown.push_back({"input", caption, prompt + "|" + text});
        auto answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    // The drilling wizards choose no files and show no hints.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingFolder(const QString&, const QString&, const QString&) override { return {}; }
    void balloonHint(QWidget*, const QString&) override {}
    void messageHint(QWidget*, QPoint, const QString&) override {}
};

// Finds a child by object name; a missing one is reported as a failure and nullptr is returned.
template <typename T> T* field(QWidget& dialog, const char* name) {
    T* found = dialog.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

using DrillingWindows = ::testing::Test;

// adjustSize before showing gives the grab the layout's natural size; SCREENSHOT_DIR is created if
// it does not exist.
void saveScreenshot(QWidget& dialog, const QString& file) {
    dialog.adjustSize();
    EXPECT_TRUE(test_support::showSettled(dialog));
    QDir().mkpath(SCREENSHOT_DIR);
    EXPECT_TRUE(dialog.grab().save(QString(SCREENSHOT_DIR) + "/" + file));
}

TEST_F(DrillingWindows, ModesShowTheirOptionsInBothWizards) {
    struct Case {
        int mode;
        bool pause, increment, milling;
    };
    // Mode index 1 adds the pause, 2 the increment, 3 (Chip Break) both, and 4 the increment with
    // the milling fields.
    const Case cases[] = {{0, false, false, false},
                          {1, true, false, false},
                          {2, false, true, false},
                          {3, true, true, false},
                          {4, false, true, true}};
    LinearDrillingDialog linear;
    CircularDrillingDialog circular;
    for (DrillingDialog* dialog : std::initializer_list<DrillingDialog*>{&linear, &circular}) {
        auto* modes = field<QComboBox>(*dialog, "GMode");
        ASSERT_EQ(modes->count(), 5);
        EXPECT_EQ(modes->currentIndex(), 0);
        EXPECT_EQ(modes->itemText(3), "Chip Break");
        EXPECT_EQ(field<QComboBox>(*dialog, "RMode")->currentText(), "G99");
        auto* tools = field<QComboBox>(*dialog, "toolid");
        // Tools T1 to T256, index 255 being T256.
        EXPECT_EQ(tools->count(), 256);
        EXPECT_EQ(tools->itemText(255), "T256");
        EXPECT_EQ(dialog->toolDiameter(), 3.0);
        for (const Case& c : cases) {
            modes->setCurrentIndex(c.mode);
            // A missing field counts as hidden; each label whose buddy is the field must share its
            // hidden state.
            const auto shown = [&](const char* name) {
                QWidget* w = field<QWidget>(*dialog, name);
                if (!w)
                    return false;
                // The label follows its field.
                for (QLabel* label : dialog->findChildren<QLabel*>()) {
                    if (label->buddy() == w) {
                        EXPECT_EQ(label->isHidden(), w->isHidden()) << name;
                    }
                }
                return !w->isHidden();
            };
            EXPECT_EQ(shown("Pause"), c.pause) << c.mode;
            EXPECT_EQ(shown("Increment"), c.increment) << c.mode;
            for (const char* name : {"HoleDiameter", "Overlap", "Orientation", "VelTuffo"})
                EXPECT_EQ(shown(name), c.milling) << c.mode << " " << name;
        }
    }
}

TEST_F(DrillingWindows, LinearGridGeneratesTheCheckedHolesAndCloses) {
    LinearDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    field<TPBNumEdit>(dialog, "RowNumber")->setValue(3);
    field<TPBNumEdit>(dialog, "ColNumber")->setValue(2);
    auto* holes = field<QListWidget>(dialog, "CBHoles");
    ASSERT_EQ(holes->count(), 6);
    EXPECT_EQ(holes->item(5)->text(), "6");
    EXPECT_EQ(holes->currentRow(), 0);
    // Unchecking the fourth item drops (0, 20) from the program below: the second row runs
    // backward, (10, 20) then (0, 20), and the third runs forward again.
    holes->item(3)->setCheckState(Qt::Unchecked); // the hole (0, 1)
    // Five of six holes are checked, and the label under the preview counts them.
    EXPECT_EQ(dialog.drilledHoleCount(), 5);
    const auto labels = dialog.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == "5 Holes"; }));
    field<TPBNumEdit>(dialog, "ColIncrem")->setValue(10);
    field<TPBNumEdit>(dialog, "RowIncrem")->setValue(20);
    field<QCheckBox>(dialog, "Coolant")->setChecked(true);

    // The spy keeps each emission's arguments; the first is the whole program, with a newline
    // after every line including G80.
    QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
    dialog.generateClick();
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(generated.count(), 1);
    // Feed 100 is the dialog's default, not the fixture's 150; the coolant box turns M3 into M3M8.
    EXPECT_EQ(generated.at(0).at(0).toString(),
              "G99\nT1M6\nM3M8 S1000.00000\n"
              "G81 X0.0000 Y0.0000 Z-5.0000 R2.0000 F100.000\n"
              "X10.0000 Y0.0000\nX10.0000 Y20.0000\nX0.0000 Y40.0000\nX10.0000 Y40.0000\n"
              "G80\n");
    // A passing check both emits the program and accepts the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The depth as an Italian or German operator types it: "2,5" is 2.5 mm, in
// the field and in the program, whether Generate is clicked or Enter pressed
// in the field; a text the field cannot read keeps the dialog open on it and
// writes nothing.
TEST_F(DrillingWindows, ADepthTypedWithACommaDrillsThatDeep) {
    // Each pass builds a fresh dialog and shows it as the active window so the typed keys reach
    // the focused depth field; selectAll makes the typing replace the default text.
    for (const bool enter : {false, true}) {
        LinearDrillingDialog dialog;
        ScriptedDialogs dialogs;
        dialog.setDialogService(&dialogs);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
        auto* depth = field<TPBNumEdit>(dialog, "hDepth");
        depth->setFocus();
        depth->selectAll();
        QTest::keyClicks(depth, "2,5");
        // Enter in the field and a click on the button named Button2 must both take the typed text
        // before generating.
        if (enter)
            QTest::keyClick(depth, Qt::Key_Return);
        else
            QTest::mouseClick(field<QPushButton>(dialog, "Button2"), Qt::LeftButton);
        ASSERT_EQ(generated.count(), 1) << enter;
        EXPECT_TRUE(generated.at(0).at(0).toString().contains(
            "G81 X0.0000 Y0.0000 Z-2.5000 R2.0000 F100.000\n"))
            << generated.at(0).at(0).toString().toStdString();
        EXPECT_EQ(depth->value(), 2.5);
    }
    LinearDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    dialog.show();
    QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
    auto* depth = field<TPBNumEdit>(dialog, "hDepth");
    // setText bypasses typing; with its comma read as a decimal point the text is not a number, so
    // the refusal quotes it as 1.234.5.
    depth->setText("1.234,5");
    dialog.generateClick();
    // No program is emitted and the dialog stays visible on the refused field.
    EXPECT_EQ(generated.count(), 0);
    EXPECT_EQ(depth->refusal(), "Hole depth: \"1.234.5\" is not a number.");
    EXPECT_EQ(depth->value(), 5) << "the depth it had";
    EXPECT_TRUE(dialog.isVisible());
}

// The grid's angle takes a turn either way up to a whole one, as typed; a
// grid turned by -90 degrees runs its columns downward.
TEST_F(DrillingWindows, TheGridsAngleTakesATurnEitherWayAndNoMore) {
    LinearDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* angle = field<TPBNumEdit>(dialog, "Angle");
    struct Case {
        const char* typed;
        bool taken;
        double value;
    };
    // Values from -360 to 360 are taken as typed, comma decimals included; 720 and -360.5 are
    // refused and the field keeps the last taken value, 360.
    const Case cases[] = {{"-4,5", true, -4.5}, {"-360", true, -360}, {"360", true, 360},
                          {"720", false, 360},  {"-360,5", false, 360}, {"-90", true, -90}};
    for (const Case& c : cases) {
        angle->setFocus();
        angle->selectAll();
        QTest::keyClicks(angle, c.typed);
        // commit() returns whether the typed text was taken; the refusal text is streamed when it
        // was not.
        EXPECT_EQ(angle->commit(), c.taken) << c.typed << ": " << angle->refusal().toStdString();
        EXPECT_EQ(angle->value(), c.value) << c.typed;
    }
    // With the angle left at -90, two columns 10 apart put the second hole at (0, -10).
    field<TPBNumEdit>(dialog, "ColNumber")->setValue(2);
    field<TPBNumEdit>(dialog, "ColIncrem")->setValue(10);
    QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
    dialog.generateClick();
    ASSERT_EQ(generated.count(), 1);
    EXPECT_TRUE(generated.at(0).at(0).toString().contains("\nX0.0000 Y-10.0000\n"))
        << generated.at(0).at(0).toString().toStdString();
}

// The count under the preview names one hole in the singular.
TEST_F(DrillingWindows, TheHoleCountIsSingularForOneHole) {
    LinearDrillingDialog dialog;
    auto* holes = field<QListWidget>(dialog, "CBHoles");
    field<TPBNumEdit>(dialog, "ColNumber")->setValue(2);
    ASSERT_EQ(holes->count(), 2);
    // Returns the first label ending in Hole or Holes, which is the count under the preview.
    auto shown = [&dialog] {
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text().endsWith(QStringLiteral("Hole")) ||
                l->text().endsWith(QStringLiteral("Holes")))
                return l->text();
        return QString();
    };
    // Two holes are plural, one singular, and none plural again.
    EXPECT_EQ(shown(), QStringLiteral("2 Holes"));
    holes->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(shown(), QStringLiteral("1 Hole"));
    holes->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(shown(), QStringLiteral("0 Holes"));
}

TEST_F(DrillingWindows, AFailedCheckKeepsTheDialogOpenAndAnOverlapOnlyWarns) {
    LinearDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
    field<TPBNumEdit>(dialog, "ColNumber")->setValue(2);
    // 2 mm apart is less than the default 3 mm tool and a zero depth is an error, so both a
    // warning and an error appear.
    field<TPBNumEdit>(dialog, "ColIncrem")->setValue(2); // closer than the 3 mm tool
    field<TPBNumEdit>(dialog, "hDepth")->setValue(0);
    dialog.generateClick();
    // The overlap is asked as a question first; the scripted Ok lets the checks go on to the depth
    // error, shown as a warning box, which keeps the dialog open with nothing generated.
    EXPECT_EQ(dialogs.shown, (std::vector<ScriptedDialogs::Shown>{
                                 {"question", "Warning. Overlapped holes",
                                  "The increment is equal or less than the hole diameter."},
                                 {"warning", "Error", "Hole Depth must be > 0.0"}}));
    EXPECT_EQ(generated.count(), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialogs.shown.clear();
    field<TPBNumEdit>(dialog, "hDepth")->setValue(4);
    dialog.generateClick();
    // With the depth fixed, only the question is asked again and the program is emitted.
    EXPECT_EQ(dialogs.shown.size(), 1u); // the warning again, then the program
    EXPECT_EQ(generated.count(), 1);
}

TEST_F(DrillingWindows, ToolDiameterBoxTakesANumberAndRefusesTheRest) {
    struct Case {
        std::optional<QString> answer;
        double diameter;
        std::optional<QString> message;
    };
    // Cases run in order on one dialog, so a refused or cancelled answer leaves the diameter at
    // the last taken value, 4 from -4 with its sign dropped; 0 is refused like a non-number, and
    // the message repeats the answer as typed.
    const Case cases[] = {
        {"6.5", 6.5, std::nullopt},
        {"6,35", 6.35, std::nullopt}, // a comma is the decimal point
        {"-4", 4, std::nullopt},
        {"1.234,5", 4, "1.234,5 is not a valid number"},
        {std::nullopt, 4, std::nullopt}, // cancelled
        {"abc", 4, "abc is not a valid number"},
        {"0", 4, "0 is not a valid number"},
    };
    LinearDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    for (const Case& c : cases) {
        dialogs.shown.clear();
        dialogs.inputs = {c.answer};
        dialog.toolDiameterClick();
        EXPECT_EQ(dialog.toolDiameter(), c.diameter);
        // The first record is the input box itself; a refusal adds one more message.
        ASSERT_GE(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].caption, "Tool diameter");
        if (c.message) {
            ASSERT_EQ(dialogs.shown.size(), 2u);
            EXPECT_EQ(dialogs.shown[1].text, *c.message);
        } else {
            EXPECT_EQ(dialogs.shown.size(), 1u);
        }
    }
    // The box opens on the current diameter written with two decimals, 4.00, after the prompt.
    dialogs.inputs = {"1"};
    dialog.toolDiameterClick();
    EXPECT_EQ(dialogs.shown.back(),
              (ScriptedDialogs::Shown{"input", "Tool diameter", "Diameter: |4.00"}));
    // The circular dialog shares the scripted service but captions the box and its refusal in
    // Italian.
    CircularDrillingDialog circular;
    circular.setDialogService(&dialogs);
    dialogs.inputs = {"x"};
    circular.toolDiameterClick();
    EXPECT_EQ(dialogs.shown.back(), (ScriptedDialogs::Shown{"information", "Diametro utensile",
                                                            "x non è un numero valido"}));
}

TEST_F(DrillingWindows, CircularAnglesHoleListAndTheSingleHoleOnAnArc) {
    CircularDrillingDialog dialog;
    ScriptedDialogs dialogs;
    dialog.setDialogService(&dialogs);
    auto* a1 = field<TPBNumEdit>(dialog, "a1");
    auto* a2 = field<TPBNumEdit>(dialog, "a2");
    // Raising the start to 30 drags the end with it; raising the end leaves the start, and
    // differing angles are not a full circle.
    a1->setValue(30);
    EXPECT_EQ(a2->value(), 30); // the end follows the start
    a2->setValue(120);
    EXPECT_EQ(a1->value(), 30);
    EXPECT_FALSE(dialog.IsFullCircle());
    field<TPBNumEdit>(dialog, "hnumber")->setValue(4);
    EXPECT_EQ(field<QListWidget>(dialog, "CBHoles")->count(), 4);
    field<TPBNumEdit>(dialog, "hnumber")->setValue(1);
    // One hole on the arc from 30 to 120 on radius 10 lands at the start angle: 10 cos 30 =
    // 8.6603, 10 sin 30 = 5.
    field<TPBNumEdit>(dialog, "diameter")->setValue(20);

    QSignalSpy generated(&dialog, &DrillingDialog::programGenerated);
    dialog.generateClick();
    ASSERT_EQ(generated.count(), 1)
        << (dialogs.shown.empty() ? "" : dialogs.shown[0].text.toStdString());
    EXPECT_EQ(generated.at(0).at(0).toString(),
              "G99\nT1M6\nM3 S1000.00000\n"
              "G81 X8.6603 Y5.0000 Z-5.0000 R2.0000 F100.000\nG80\n");
}

TEST_F(DrillingWindows, ScreenshotsOfBothWizardsWithTheirPreviews) {
    LinearDrillingDialog linear;
    // A 4 x 5 grid with two holes unchecked in milled mode, index 4, so the milling fields show in
    // the picture.
    field<TPBNumEdit>(linear, "RowNumber")->setValue(4);
    field<TPBNumEdit>(linear, "ColNumber")->setValue(5);
    field<QListWidget>(linear, "CBHoles")->item(7)->setCheckState(Qt::Unchecked);
    field<QListWidget>(linear, "CBHoles")->item(12)->setCheckState(Qt::Unchecked);
    field<QComboBox>(linear, "GMode")->setCurrentIndex(4);
    saveScreenshot(linear, "drilling_linear.png");

    CircularDrillingDialog circular;
    field<TPBNumEdit>(circular, "a1")->setValue(20);
    field<TPBNumEdit>(circular, "a2")->setValue(250);
    field<TPBNumEdit>(circular, "hnumber")->setValue(8);
    field<QListWidget>(circular, "CBHoles")->item(2)->setCheckState(Qt::Unchecked);
    // Chip Break, index 3, shows both the pause and the increment.
    field<QComboBox>(circular, "GMode")->setCurrentIndex(3);
    saveScreenshot(circular, "drilling_circular.png");

    // The pointer over the safe height shows its help picture until it leaves.
    QWidget* safeHeight = field<QWidget>(circular, "retract");
    // The help index is 0 while the pointer is over the field named retract, and -1 after it
    // leaves.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(safeHeight, &enter);
    EXPECT_EQ(circular.currentHelpImage(), 0);
    saveScreenshot(circular, "drilling_circular_help.png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(safeHeight, &leave);
    EXPECT_EQ(circular.currentHelpImage(), -1);

    // Every help picture side by side, for people to look at.
    QImage pictures(7 * 200, 200, QImage::Format_RGB32);
    // Seven 200 px cells in a row on white; each is drawn with a border after translating to its
    // cell, and save and restore keep the translations from adding up.
    pictures.fill(Qt::white);
    QPainter painter(&pictures);
    for (int picture = 0; picture < 7; ++picture) {
        painter.save();
        painter.translate(picture * 200, 0);
        painter.drawRect(0, 0, 199, 199);
        drawHelpPicture(painter, picture);
        painter.restore();
    }
    // The painter is ended before the image is saved.
    painter.end();
    EXPECT_TRUE(pictures.save(QString(SCREENSHOT_DIR) + "/drilling_help_pictures.png"));
}

} // namespace
} // namespace sparvel::drilling
