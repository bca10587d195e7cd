// The configuration window on a display of its own, saving to a simulated
// board through the controller library: the block the board holds after a
// save is the one the files hold.

#include "tests/machine/simulated_controller_rig.h"
#include "tests/ui_config_window/host_double.h"

#include "machine/config_block.h"
#include "platform/ini_file.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"
#include "ui/config_window/config_window.h"
#include "ui/config_window/library_usb_pid.h"
#include "ui_base/kit/num_edit.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "tests/support/qt/wait.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace sparvel::test {
namespace {

const std::string kSaved = " Salvataggio nuova configurazione.";

class ConfigWindowBoard : public ::testing::Test, protected SimulatedControllerRig {
protected:
    ConfigWindowBoard() : SimulatedControllerRig("config-window-board") {}

    void SetUp() override {
        ASSERT_TRUE(plugIn("CFG0001"));
        connectAndConfigure();
        state_.CommStatus = TSparvelComm::ccConnected;
        window_ = std::make_unique<ConfigWindow>(
            ConfigWindowServices{config_, registry_, host_, host_, host_, host_, host_,
                                 boardConfig_, usb_, card_, dialogs_});
        window_->languageChange(1);
    }
    void TearDown() override {
        window_.reset();
        unplug();
    }

    size_t savedLines() const {
        const auto texts = test_support::logTexts(log_);
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), kSaved));
    }
    template <class W> W* find(const char* name) {
        W* w = window_->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    RegistryUnit registry_{programFolder_.str(), config_};
    RecordingHost host_;
    ControllerBoardConfig boardConfig_{state_, com_};
    LibraryUsbPid usb_{state_};
    NoCard card_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<ConfigWindow> window_;
};

TEST_F(ConfigWindowBoard, EveryPageOnScreen) {
    window_->onShow();
    window_->resize(900, 620);
    window_->show();
    const QString dir = QStringLiteral(SPARVEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    for (int page = 0; page < kConfigPageCount; ++page) {
        ASSERT_TRUE(window_->selectPage(page));
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(window_->grab().save(
            dir + QStringLiteral("/config_window_page_%1.png").arg(page, 2, 10, QLatin1Char('0'))));
    }
    // The controller page shows the simulated board.
    EXPECT_EQ(find<QLabel>("LabelSerial")->text(), "CFG0001");
    window_->hide();
}

TEST_F(ConfigWindowBoard, AnAxisEditReachesMachinesIniAndTheBoardOnlyWhenItDiffers) {
    window_->onShow();
    ASSERT_TRUE(window_->selectPage(pgAxis));
    find<QTabWidget>("AxisPgControl")->setCurrentIndex(1); // Y
    find<TPBNumEdit>("Resolution")->setText("1234.5");
    find<QTabWidget>("AxisPgControl")->setCurrentIndex(2); // the edit goes with the tab change
    const size_t before = savedLines();
    window_->ConfirmBtClick();
    EXPECT_TRUE(window_->lastSaveMessage().empty());

    IniFile machines(config_.machinesFile());
    EXPECT_EQ(std::stod(machines.ReadString("Default", "YResolution", "0")), 1234.5);
    const TConfigData onBoard =
        board_.withMachine([](board::BoardMachine& m) { return m.config(); });
    EXPECT_EQ(onBoard.AxisResolution[1], 1234.5f);
    EXPECT_EQ(savedLines(), before + 1);
    EXPECT_EQ(host_.restarts, 1);

    // Nothing changed: the board keeps its block and nothing is stored again.
    window_->onShow();
    window_->ConfirmBtClick();
    EXPECT_EQ(savedLines(), before + 1);
    EXPECT_EQ(host_.restarts, 2);
}

TEST_F(ConfigWindowBoard, ABoardThatDoesNotTakeTheBlockIsReportedAndNotLoggedAsSaved) {
    window_->onShow();
    find<TPBNumEdit>("GridStep")->setText("12.5");
    window_->selectPage(pgAxis);
    find<TPBNumEdit>("MaxLim")->setText("321");
    const size_t before = savedLines();
    server_.reset(); // the board stops answering; the link still counts as open
    window_->ConfirmBtClick();
    EXPECT_EQ(window_->lastSaveMessage(),
              translate("The controller did not accept the configuration."));
    EXPECT_EQ(savedLines(), before);
    // The files hold the edits all the same.
    EXPECT_EQ(config_.snapshot()->GridStep, 12.5);
    EXPECT_EQ(host_.restarts, 1);
}

// A keypad jog distance or a jog speed of zero or below, and a PC maximum
// below zero, are refused by Save as the operator sees them named on the JOG
// page, with the field shown: neither the profile nor the board's block gets
// them. A distance typed with a comma reaches both.
TEST_F(ConfigWindowBoard, TheJogPageRefusesDistancesAndSpeedsOfZeroOrBelow) {
    struct Case {
        const char* field;
        const char* typed;
        const char* name; // as the page shows it
        const char* key;
        const char* fileKeeps;
    };
    const Case cases[] = {
        {"JD1", "-5", "Jog distances (Keypad) 1", "JOGDist1", "0.1"},
        {"JD4", "0", "Jog distances (Keypad) 4", "JOGDist4", "10"},
        {"MaxJogDist", "-1400", "Max jog distance (PC)", "MaxJogDist", "100"},
        {"JS1", "0", "Jog velocity 1", "JOGSpeed1", "500"},
    };
    window_->show();
    QApplication::setActiveWindow(window_.get());
    auto* save = find<QPushButton>("ConfirmBt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        window_->onShow();
        ASSERT_TRUE(window_->selectPage(pgJog));
        auto* field = find<TPBNumEdit>(c.field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        dialogs_.shown.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(test_support::postedEventsHandled());
        EXPECT_TRUE(window_->isVisible());
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text.toStdString(),
                  qtr("The configuration was not saved: the controller cannot take \"%1\".")
                      .arg(QString::fromLatin1(c.name))
                      .toStdString());
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(IniFile(config_.machinesFile()).ReadString("Default", c.key, c.fileKeeps),
                  c.fileKeeps);
        const TConfigData onBoard =
            board_.withMachine([](board::BoardMachine& m) { return m.config(); });
        EXPECT_EQ(onBoard.JogDist[0], 0.1f);
        EXPECT_EQ(onBoard.JogDist[3], 10.0f);
        EXPECT_EQ(field->accessibleName(), QString::fromLatin1(c.name));
        field->setValue(c.field == std::string("MaxJogDist") ? 100 : std::stod(c.fileKeeps));
    }
    auto* first = find<TPBNumEdit>("JD1");
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "2,5");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(std::stod(IniFile(config_.machinesFile()).ReadString("Default", "JOGDist1", "0")), 2.5);
    const TConfigData onBoard =
        board_.withMachine([](board::BoardMachine& m) { return m.config(); });
    EXPECT_EQ(onBoard.JogDist[0], 2.5f);
}

// The inputs page follows the board: what the board reads on its inputs is
// asked for and shown, and a board no longer connected is not asked.
TEST_F(ConfigWindowBoard, TheInputsPageShowsWhatTheBoardReads) {
    window_->onShow();
    board_.withMachine([](board::BoardMachine& m) {
        m.setInputs(0x05);
        m.setAnalogInput(2, 1023);
    });
    window_->readBoardInputs();
    EXPECT_EQ(find<QLabel>("ADReg2")->text(), "5.00V");
    const BoardInputs read = boardConfig_.readInputs();
    EXPECT_EQ(read.inbits, 0x05);
    EXPECT_EQ(read.analog[2], 1023);
    EXPECT_TRUE(read.connected);

    board_.withMachine([](board::BoardMachine& m) { m.setAnalogInput(2, 0); });
    state_.USBConnected = false;
    state_.CommStatus = TSparvelComm::ccLost;
    const BoardInputs last = boardConfig_.readInputs();
    EXPECT_FALSE(last.connected);
    EXPECT_EQ(last.analog[2], 1023) << "the last reading stays";
}

} // namespace
} // namespace sparvel::test
