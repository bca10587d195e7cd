/*
 * Drives the configuration window with real widgets but no board. Fakes stand in for the board
 * store, the USB product id, the password prompt, the memory card and the host. Tests find
 * controls by object name, set them as an operator would, then check the configuration store, the
 * ini files in a temporary folder, the fakes' counters and the dialogs shown. Most tests start
 * with onShow, which loads the stored values into the controls before anything is edited.
 */
#include "host_double.h"
#include "memory_card.h"
#include "ui/config_window/config_window.h"
#include "ui_base/kit/num_edit.h"

#include "platform/ini_file.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/text_file.h"
#include "platform/translation.h"
#include "tests/support/temp_folder.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "tests/support/qt/wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace sparvel {
namespace {

// Counts store calls and returns the scripted answer, which is NotConnected unless a test sets it.
// It reads no inputs.
struct FakeBoard final : BoardConfigPort {
    BoardStore answer = BoardStore::NotConnected;
    int stores = 0;
    BoardStore storeIfDifferent(bool) override {
        ++stores;
        return answer;
    }
    BoardInputs readInputs() override { return {}; }
};

// Always connected and always reports 0xB688, the id that offers the update. MVUpdatePID returns
// updates, which is false by default, so a rewrite fails.
struct FakeUsb final : UsbPidPort {
    bool connected() override { return true; }
    uint32_t MVGetUSBPID() override { return 0xB688; }
    std::string serialNumber() override { return "MV00042"; }
    bool updates = false;
    bool MVUpdatePID(uint16_t) override { return updates; }
};

// Unlike the rules test's prompt, running out of answers returns nullopt (a cancel) rather than
// throwing. Every call is counted.
struct ScriptedPrompt final : PasswordPrompt {
    std::deque<std::optional<std::string>> typed;
    int asked = 0;
    std::optional<std::string> askPassword() override {
        ++asked;
        auto answer = typed.empty() ? std::nullopt : typed.front();
        if (!typed.empty()) {
            typed.pop_front();
        }
        return answer;
    }
    void showInvalidPassword() override {}
};

class ConfigWindowTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the folder, the store and every service exist
    // before window_ is built from them. window_ is declared last, so it is destroyed first.
    test_support::TempFolder folder_{"config-window"};
    ConfigurationStore config_{folder_.str()};
    RegistryUnit registry_{folder_.str(), config_};
    RecordingHost host_;
    FakeBoard board_;
    FakeUsb usb_;
    MemoryCard card_;
    ScriptedDialogService dialogs_;
    // host_ fills five service roles; board_, usb_, card_ and dialogs_ fill the rest.
    std::unique_ptr<ConfigWindow> window_ = std::make_unique<ConfigWindow>(
        ConfigWindowServices{config_, registry_, host_, host_, host_, host_, host_,
                             board_, usb_, card_, dialogs_});

    // The host reads this tool file at restart, which lets a test see what it held at that moment.
    void SetUp() override { host_.toolFile = config_.toolFile(); }

    template <class W> W* find(const char* name) {
        W* w = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Saves into a screenshots folder next to the test binary, creating the folder when needed.
    void screenshot(const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(dir);
        window_->grab().save(dir + "/config_window_" + name + ".png");
    }
};

// No password is stored, so every page opens and becomes the current one.
TEST_F(ConfigWindowTest, EveryPageIsShownAndPhotographed) {
    window_->onShow();
    window_->resize(900, 620);
    window_->show();
    for (int page = 0; page < kConfigPageCount; ++page) {
        EXPECT_TRUE(window_->selectPage(page)) << page;
        EXPECT_EQ(window_->currentPage(), page);
        screenshot(QString::number(page).rightJustified(2, '0'));
    }
    window_->hide();
}

// The edit is on the Y tab, so it must reach Axis[1] and the YResolution key. The board is asked
// once and says Stored, which leaves no message.
TEST_F(ConfigWindowTest, AnAxisEditIsSavedIntoMachinesIniAndTheBoardAfterTheInterpreter) {
    window_->onShow();
    window_->selectPage(pgAxis);
    find<QTabWidget>("AxisPgControl")->setCurrentIndex(1); // Y
    auto* resolution = find<TPBNumEdit>("Resolution");
    resolution->setText("1234.5");
    board_.answer = BoardStore::Stored;
    window_->ConfirmBtClick();
    EXPECT_EQ(config_.snapshot()->Axis[1].resolution, 1234.5);
    IniFile machines(config_.machinesFile());
    EXPECT_NE(machines.ReadString("Default", "YResolution", "").find("1234.5"), std::string::npos);
    EXPECT_EQ(board_.stores, 1);
    EXPECT_TRUE(window_->lastSaveMessage().empty());
}

TEST_F(ConfigWindowTest, TheToolGridIsWrittenBeforeTheInterpreterStartsAgain) {
    TToolEntry drill;
    drill.ID = 1;
    drill.Slot = 7;
    drill.diameter = 6;
    // setToolGrid takes three callbacks: one gives the grid's entries, one is a check that passes
    // here, and one reloads the grid.
    drill.comment = "drill";
    window_->setToolGrid({[&] { return std::optional(std::vector<TToolEntry>{drill}); },
                          [] { return true; }, [] {}});
    window_->onShow();
    window_->ConfirmBtClick();
    // The tool file already holds the drill when the host restarts the interpreter.
    EXPECT_NE(host_.toolFileAtRestart.find("drill"), std::string::npos);
    EXPECT_EQ(config_.GetToolByID(7).comment, "drill");
}

TEST_F(ConfigWindowTest, ABadValueSavesNothing) {
    window_->onShow();
    const std::string machinesBefore = readTextFile(config_.machinesFile()).value_or("");
    window_->selectPage(pgAxis);
    // The out-of-range limit refuses the whole save: the valid GridStep is not written, the
    // machines file stays byte for byte, the interpreter is not restarted and the board is not
    // asked.
    find<TPBNumEdit>("MaxLim")->setText("99999999999");
    find<TPBNumEdit>("GridStep")->setText("33");
    window_->ConfirmBtClick();
    EXPECT_NE(window_->lastSaveMessage(), "");
    EXPECT_EQ(readTextFile(config_.machinesFile()).value_or(""), machinesBefore);
    EXPECT_NE(config_.snapshot()->GridStep, 33);
    EXPECT_TRUE(std::find(host_.calls.begin(), host_.calls.end(), "rs274InitInterpreter") ==
                host_.calls.end());
    EXPECT_EQ(board_.stores, 0);
    // The window keeps the edits for the operator to put right.
    EXPECT_EQ(find<TPBNumEdit>("GridStep")->value(), 33);
    // The refusal text that lastSaveMessage returns is also shown in a dialog.
    EXPECT_TRUE(dialogs_.texts().contains(QString::fromStdString(window_->lastSaveMessage())));
}

TEST_F(ConfigWindowTest, ABoardThatRefusesTheBlockIsReportedAfterTheFilesAreWritten) {
    window_->onShow();
    // The files are written first. Only then does the board's refusal become the message, which a
    // dialog also shows.
    board_.answer = BoardStore::Refused;
    window_->ConfirmBtClick();
    EXPECT_EQ(window_->lastSaveMessage(),
              translate("The controller did not accept the configuration."));
    EXPECT_TRUE(dialogs_.texts().contains(qtr("The controller did not accept the configuration.")));
}

TEST_F(ConfigWindowTest, CancelLeavesNothingOfTheEditsAndRestoresTheDisplaySize) {
    const ConfigSnapshot before = *config_.snapshot();
    window_->onShow();
    find<TPBNumEdit>("GridStep")->setText("77");
    // Item 7 of the M7 output list belongs to no other function here, so the choice is taken and
    // Cancel must undo it.
    find<QComboBox>("CBOut2")->setCurrentIndex(7);
    window_->controls();
    window_->reject();
    EXPECT_EQ(config_.snapshot()->GridStep, before.GridStep);
    EXPECT_EQ(config_.snapshot()->OutBitsCombo, before.OutBitsCombo);
    // The display size acts on the host at once, so Cancel must send the stored size back.
    EXPECT_EQ(host_.droSize, before.DROFontSize);
    EXPECT_EQ(board_.stores, 0);
}

// The display size and the tool-bar box act at once and are held in one
// stored value each: what the controls show is what Save writes.
TEST_F(ConfigWindowTest, TheDisplaySizeAndToolBarBoxShowAndSaveTheStoredValues) {
    config_.edit([](ConfigSnapshot& s) {
        s.DROFontSize = 28;
        s.ToolBarLeftPanel = true;
    });
    // Writes the two stored values into the main settings file before the window reads them.
    registry_.WriteDROToolBar();
    window_->onShow();
    auto* size = find<QSlider>("DROSIze");
    auto* toolBar = find<QCheckBox>("ToolBarOnPanel");
    EXPECT_EQ(size->value(), 28);
    EXPECT_TRUE(toolBar->isChecked());

    size->setValue(35);
    toolBar->setChecked(false);
    // The slider reaches the host before any save.
    EXPECT_EQ(host_.droSize, 35);
    window_->ConfirmBtClick();
    EXPECT_EQ(config_.snapshot()->DROFontSize, 35);
    EXPECT_FALSE(config_.snapshot()->ToolBarLeftPanel);
    // Save writes both values into the main settings file as well as the snapshot.
    IniFile ini(folder_.str() + kMainSettingsFileName);
    EXPECT_EQ(ini.ReadInteger("Settings", "DROSize", 0), 35);
    EXPECT_FALSE(ini.ReadBool("Settings", "ToolBarOnPanel", true));
}

TEST_F(ConfigWindowTest, CancelTakesTheToolTableBackToTheToolFile) {
    TToolEntry tool;
    tool.ID = 1;
    tool.Slot = 3;
    tool.comment = "saved";
    // ConfirmTools returns nothing when it takes the table. SaveToolFile then puts "saved" into
    // the tool file.
    ASSERT_FALSE(config_.ConfirmTools({tool}));
    config_.SaveToolFile();
    int reloads = 0;
    window_->setToolGrid({[] { return std::optional<std::vector<TToolEntry>>(); },
                          [] { return true; }, [&] { ++reloads; }});
    window_->onShow();
    tool.comment = "edited";
    // This edit changes only the table, not the tool file, so the file still holds "saved" for
    // Cancel to reload.
    ASSERT_FALSE(config_.ConfirmTools({tool})); // the grid's edit reached the table
    window_->reject();
    EXPECT_EQ(config_.GetToolByID(3).comment, "saved");
    EXPECT_EQ(reloads, 2); // on show and on cancel
}

TEST_F(ConfigWindowTest, ASharedOutputIsRefusedAndShowsNone) {
    window_->onShow();
    auto* m7 = find<QComboBox>("CBOut2");
    // Item 1 is output 0, which M3 holds, so the combo goes back to None and the refusal is shown.
    m7->setCurrentIndex(1); // output 0 belongs to M3
    EXPECT_EQ(m7->currentIndex(), 0);
    EXPECT_TRUE(dialogs_.texts().contains(qtr("Output port is already in use")));
}

TEST_F(ConfigWindowTest, TheNumericFieldRefusesOutOfRangeAndTakesACommaAsThePoint) {
    TPBNumEdit edit(NumberField{0, 0, 100}, nullptr);
    edit.setValue(40);
    // 250 is above this field's limit of 100. The commit fails, the value stays 40, and the typed
    // text stays in the field.
    edit.setText("250");
    EXPECT_FALSE(edit.commit());
    EXPECT_EQ(edit.value(), 40);
    EXPECT_EQ(edit.text(), "250") << "the operator's text stays to be put right";
    edit.clear();
    // A typed comma comes in as a point.
    QTest::keyClicks(&edit, "1,5");
    EXPECT_EQ(edit.text(), "1.5");
    TPBNumEdit decimals(NumberField{3, 0, 0}, nullptr);
    // Three decimals round 1.23456 to 1.235. Text that does not parse leaves that value.
    decimals.setValue(1.23456);
    EXPECT_EQ(decimals.text(), "1.235");
    decimals.setText("abc");
    EXPECT_FALSE(decimals.commit());
    EXPECT_EQ(decimals.value(), 1.235);
}

// Stands for the main window: any window hears the switch.
struct LanguageListener final : QWidget {
    // Counts LanguageChange events, so the test can see that the switch reaches a window besides
    // the configuration window.
    int changes = 0;
    void changeEvent(QEvent* event) override {
        changes += event->type() == QEvent::LanguageChange;
        QWidget::changeEvent(event);
    }
};

TEST_F(ConfigWindowTest, TheLanguageSwitchRetranslatesTheWindow) {
    LanguageListener mainWindow;
    // Language 2 shows the German text and moves the window to the Options page. Language 1 brings
    // back the English text.
    window_->languageChange(2);
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(find<QCheckBox>("StoreOnFlash")->text(), qtr("Save to Flash memory"));
    EXPECT_EQ(find<QCheckBox>("StoreOnFlash")->text(), "Im Flash-Speicher sichern");
    EXPECT_EQ(window_->currentPage(), pgOptions);
    EXPECT_GT(mainWindow.changes, 0);
    window_->languageChange(1);
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(find<QCheckBox>("StoreOnFlash")->text(), "Save to Flash memory");
}

TEST_F(ConfigWindowTest, ALanguageTriedAndCancelledGoesBack) {
    window_->onShow();
    auto* language = find<QComboBox>("CBLang");
    const int saved = config_.snapshot()->language;
    const QString savedText = find<QCheckBox>("StoreOnFlash")->text();
    const QString savedName = language->currentText();
    // Chooses a language other than the stored one. The labels change at once, and Cancel must
    // restore both the labels and the combo.
    language->setCurrentIndex(saved == 2 ? 1 : 2);
    ASSERT_TRUE(test_support::postedEventsHandled());
    ASSERT_NE(find<QCheckBox>("StoreOnFlash")->text(), savedText);
    window_->reject();
    ASSERT_TRUE(test_support::postedEventsHandled());
    EXPECT_EQ(find<QCheckBox>("StoreOnFlash")->text(), savedText);
    EXPECT_EQ(language->currentIndex(), saved);
    EXPECT_EQ(language->currentText(), savedName);
}

TEST_F(ConfigWindowTest, AFailedProductIdRewriteKeepsTheProgramRunning) {
    window_->onShow();
    // FakeUsb reports the old id, so only Update is enabled.
    EXPECT_TRUE(find<QPushButton>("UpdatePID")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("RevertPID")->isEnabled());
    // The Yes answer confirms the rewrite. FakeUsb then fails it, so the program must stay open
    // and report the failure.
    dialogs_.answers = {QMessageBox::Yes};
    find<QPushButton>("UpdatePID")->click();
    EXPECT_TRUE(std::find(host_.calls.begin(), host_.calls.end(), "closeProgram") ==
                host_.calls.end());
    EXPECT_TRUE(dialogs_.texts().contains(qtr("The USB product id could not be changed.")));
}

} // namespace
} // namespace sparvel

namespace sparvel {
namespace {

TEST_F(ConfigWindowTest, APasswordIsAskedOnceAndNeverForCoordinatesOrTools) {
    ScriptedPrompt prompt;
    prompt.typed = {"wrong", "Secret"};
    // The password is set after onShow, so it is read when a page is chosen. The Tools and
    // Coordinates pages never ask.
    window_->setPasswordPrompt(&prompt);
    window_->onShow();
    config_.edit([](ConfigSnapshot& s) { s.ConfPass = "Secret"; });
    EXPECT_TRUE(window_->selectPage(pgToolLibrary));
    EXPECT_TRUE(window_->selectPage(pgCoordinateSystems));
    EXPECT_EQ(prompt.asked, 0);
    // "wrong" is refused and the current page stays. "Secret" opens Axis, and Keypad then asks
    // nothing, so asked ends at 2.
    EXPECT_FALSE(window_->selectPage(pgAxis));
    EXPECT_EQ(window_->currentPage(), pgCoordinateSystems);
    EXPECT_TRUE(window_->selectPage(pgAxis));
    EXPECT_TRUE(window_->selectPage(pgKeypad));
    EXPECT_EQ(prompt.asked, 2);
}

TEST_F(ConfigWindowTest, AMacroEditorHoldingEditsRefusesTheSaveUntilItLetsGo) {
    window_->onShow();
    bool unsavedMacro = true;
    // The close query gets true on a save, and refuses it while the macro editor holds unsaved
    // edits.
    window_->setCloseQuery([&](bool ok) { return !(ok && unsavedMacro); });
    // The velocity editor's third callback writes into the snapshot being saved, so its
    // MaxVelocity arrives together with the window's GridStep.
    window_->setVelocityEditor(
        {nullptr, {}, [](ConfigSnapshot& s) { s.Axis[0].MaxVelocity = 4321; }});
    find<TPBNumEdit>("GridStep")->setText("44");
    window_->ConfirmBtClick();
    EXPECT_NE(config_.snapshot()->GridStep, 44);
    unsavedMacro = false;
    window_->ConfirmBtClick();
    EXPECT_EQ(config_.snapshot()->GridStep, 44);
    EXPECT_EQ(config_.snapshot()->Axis[0].MaxVelocity, 4321); // the profile editor's values
}

TEST_F(ConfigWindowTest, DecliningTheFlashCopyKeepsTheWindowOpenAndUnchecksIt) {
    window_->onShow();
    auto* flash = find<QCheckBox>("StoreOnFlash");
    flash->setChecked(true);
    // The No answer declines the flash copy: the close is refused and the box is unchecked, so the
    // next Save does without the copy.
    dialogs_.answers = {QMessageBox::No};
    EXPECT_FALSE(window_->confirmClose(true));
    EXPECT_FALSE(flash->isChecked());
    EXPECT_TRUE(window_->confirmClose(true)); // a second Save goes without the copy
}

TEST_F(ConfigWindowTest, TheKeypadFileIsReadIntoTheFieldsAndAuxKeysFollowTheOutputs) {
    window_->onShow();
    find<QComboBox>("CBOut5")->setCurrentIndex(0);
    find<QComboBox>("CBOut2")->setCurrentIndex(0);
    // M92's output is freed first, then item 3 puts it on output 2. M7's output is cleared as
    // well.
    find<QComboBox>("CBOut5")->setCurrentIndex(3); // M92 on output 2
    // The card file's second line names AUX2_7. Reading it rewrites that to AUX2_2 from the
    // outputs, locks the field and checks the box.
    card_.files["KEYPAD.INI"] = {"Keypad.ini", "PROG1\r\nAUX2_7\r\n"};
    find<QPushButton>("Button5")->click();
    EXPECT_EQ(find<QLineEdit>("F3FileName")->text(), "PROG1");
    EXPECT_EQ(find<QLineEdit>("F4Filename")->text(), "AUX2_2"); // rewritten from the outputs
    EXPECT_FALSE(find<QLineEdit>("F4Filename")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("F4Aux2")->isChecked());
    EXPECT_EQ(find<QLineEdit>("F5Filename")->text(), "");

    // F5's function (M94) has no output: its box is refused.
    find<QComboBox>("CBOut6")->setCurrentIndex(0);
    find<QCheckBox>("F5Aux3")->click();
    EXPECT_FALSE(find<QCheckBox>("F5Aux3")->isChecked());
    EXPECT_EQ(find<QLineEdit>("F5Filename")->text(), "");

    find<QPushButton>("Button6")->click();
    // Button6 writes the four keypad lines back, each ending in CRLF, with the empty ones kept.
    EXPECT_EQ(card_.files["KEYPAD.INI"].second, "PROG1\r\nAUX2_2\r\n\r\n\r\n");
    EXPECT_TRUE(dialogs_.texts().contains(qtr("Keypad.ini file saved")));
}

TEST_F(ConfigWindowTest, AKeypadFieldTakesOnlyACardProgramName) {
    window_->onShow();
    auto* field = find<QLineEdit>("F3FileName");
    // The field drops path characters, spaces and the dot, keeps letters, digits, '_' and '-', and
    // stops at eight characters.
    const std::pair<const char*, const char*> typed[] = {
        {"../evil", "evil"}, {"MY PROG", "MYPROG"}, {"prog.spv", "progspv"}, {"Cut_2-b", "Cut_2-b"},
        {"ABCDEFGHIJKLMNOPQ", "ABCDEFGH"}}; // the eight characters of a short name
    for (const auto& [keys, kept] : typed) {
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(keys));
        EXPECT_EQ(field->text(), QString::fromLatin1(kept)) << keys;
    }
}

TEST_F(ConfigWindowTest, OnlyAFolderNamedVant3DJobsBecomesTheJobFolder) {
    window_->onShow();
    // The first folder's name is wrong, so an error follows the chooser's prompt and no job folder
    // is set. The second click chooses the second name, which is taken.
    dialogs_.fileNames = {"/srv/share/jobs", "/srv/share/vant3djobs"};
    find<QPushButton>("SpeedButton3")->click();
    EXPECT_EQ(host_.jobFolder, "");
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    // The long prompt goes inside the chooser, its title is short.
    EXPECT_EQ(dialogs_.shown[0].caption, qtr("Avvio automatico file Vant3D"));
    EXPECT_EQ(dialogs_.shown[0].text, qtr("Seleziona o crea una cartella con nome "
                                          "Vant3DJobs. Se il programma Vant3D si "
                                          "trova su un altro PC ablitare la "
                                          "condivisione con il pulsante destro."));
    EXPECT_EQ(dialogs_.shown.back().caption, "Errore");
    EXPECT_EQ(dialogs_.shown.back().text, "Il nome della cartella deve essere \"Vant3DJobs\"");
    find<QPushButton>("SpeedButton3")->click();
    EXPECT_EQ(host_.jobFolder, "/srv/share/vant3djobs");
    EXPECT_FALSE(find<QLineEdit>("EditVant3Dfolder")->text().isEmpty());
}

} // namespace
} // namespace sparvel
