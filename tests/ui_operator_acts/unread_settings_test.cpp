// A start on a settings file it could not read that holds the machine
// profile or the offsets in force: the operator is asked, in the settings'
// language, naming the file, why, and what would stand in its place. Until
// the answer a board met is not configured and nothing moves; going on
// configures it from the values named; the file is never written, and the
// other files' exit state is.

#include "acts_rig.h"
#include "origin_window_double.h"
#include "quiet_connection_window.h"
#include "run_window_double.h"

#include "tests/support/pipe_rescue.h"
#include "tests/support/simulated_board_rig.h"
#include "tests/support/unread_settings_folder.h"
#include "ui/operator_acts/jog_acts.h"
#include "ui/operator_acts/run_acts.h"
#include "ui/operator_acts/unread_settings.h"
#include "ui_base/session/run_checks.h"

namespace sparvel::test {
namespace {

namespace fs = std::filesystem;
using test_support::kUnreadFiles;

// The scripted dialogs, but the start's question is answered by `answer`,
// which may act first, as anything could while the question waits.
class AnsweringDialogs final : public DialogService {
public:
    std::function<QMessageBox::StandardButton(const QString& caption, const QString& text)> answer;
    ScriptedDialogService recorded;

    void message(Icon icon, const QString& caption, const QString& text) override {
        recorded.message(icon, caption, text);
    }
    QMessageBox::StandardButton question(Icon, const QString& caption, const QString& text,
                                         QMessageBox::StandardButtons) override {
        return answer(caption, text);
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingFolder(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> textInput(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    void balloonHint(QWidget*, const QString&) override {}
    void messageHint(QWidget*, QPoint, const QString&) override {}
};

class NoJogWindow final : public JogWindow {
public:
    void setFeedOverrideEnabled(bool) override {}
    void showJogging(bool) override {}
    void releasePad() override {}
    void rememberDistance() override {}
    void refuseDistance(const QString&) override {}
    void showVelocityMode() override {}
};

class UnreadSettingsTest : public RuntimeRig {
protected:
    // The program's objects made anew on the folder as it stands now, and its
    // start up to the question; true when the operator goes on.
    bool start() {
        runtime_ = std::make_unique<OperatorRuntime>(folder_.str(),
                                                     RuntimeHosts{controller_, frontEnd_}, state_);
        checks_ = std::make_unique<ConnHost>(runtime_->controller());
        runtime_->CheckINI();
        runtime_->loadSettings();
        const int32_t parameterInit = runtime_->frontEnd().rs274InitInterpreter();
        return confirmUnreadSettings(*runtime_, dialogs_, parameterInit);
    }
    void connect() {
        ConnectionContext connection{state_, runtime_->controller(), *checks_, runtime_->log()};
        ASSERT_TRUE(USBConnect(connection));
        ASSERT_EQ(state_.CommStatus, TSparvelComm::ccConnected);
    }
    void TearDown() override {
        BoardCall call(state_);
        if (state_.USBConnected)
            runtime_->controller().CloseUSB();
        state_.USBConnected = false;
    }

    test_support::SimulatedBoardRig rig_{"unread-settings"};
    std::unique_ptr<ConnHost> checks_;
    AnsweringDialogs dialogs_;
};

TEST_F(UnreadSettingsTest, NothingIsConfiguredNorMovedUntilTheOperatorChoosesAndTheFileIsKept) {
    ASSERT_TRUE(rig_.plugInRunning("UNR0001", 20.0));
    for (const auto& planted : kUnreadFiles) {
        SCOPED_TRACE(planted.name);
        test_support::writeProgramFolder(folder_.path());
        const fs::path path = folder_.path() / planted.name;
        test_support::plant(path, planted.how);
        test_support::PipeRescue rescue(planted.how == test_support::Unreadable::Pipe
                                            ? std::vector<std::string>{path.string()}
                                            : std::vector<std::string>{});
        session_.MachineEnabled = false;

        int asked = 0;
        dialogs_.answer = [&](const QString& caption, const QString& text) {
            ++asked;
            EXPECT_EQ(caption, "Impostazioni non lette");
            EXPECT_TRUE(text.contains(QString::fromStdString(path.string()))) << text.toStdString();
            EXPECT_TRUE(text.contains(planted.why)) << text.toStdString();
            EXPECT_TRUE(text.contains(planted.instead)) << text.toStdString();
            // A board met meanwhile: nothing of the configuration is sent,
            // and it can be neither enabled nor moved.
            const size_t from = rig_.trace.mark();
            connect();
            EXPECT_FALSE(state_.BoardConfigured);
            for (const char* request : {"CM_GET_CONFIG", "CM_STORE_CONFIG", "CM_CONFIG_MATCH"})
                EXPECT_EQ(rig_.trace.count(request, from), 0u) << request;
            EXPECT_FALSE(machineModeClick(false, false, true, state_.BoardConfigured).enabled);
            session_.MachineEnabled = true; // as if it had been enabled some other way
            RunWindowDouble runWindow(session_, dialogs_.recorded);
            OriginWindowDouble originWindow(session_);
            OriginActs origin(*runtime_, session_, dialogs_, originWindow);
            QuietConnectionWindow connectionWindow(session_);
            ConnectionActs connection(*runtime_, session_, dialogs_, connectionWindow);
            RunActs run(*runtime_, session_, dialogs_, runWindow, origin, connection);
            NoJogWindow jogWindow;
            JogActs jog(*runtime_, session_, dialogs_, jogWindow);
            const size_t acts = rig_.trace.mark();
            session_.setMdiLine("G0 X1");
            EXPECT_FALSE(run.runMdiLine());
            EXPECT_EQ(run.home(-1), HomingEnd::Refused);
            jog.JogAxisDown(0, 1);
            EXPECT_EQ(rig_.trace.mark(), acts) << ::testing::PrintToString(rig_.trace.acts(acts));
            session_.MachineEnabled = false;
            {
                BoardCall call(state_);
                runtime_->controller().CloseUSB();
                state_.USBConnected = false;
                state_.CommStatus = TSparvelComm::ccNone;
            }
            return QMessageBox::Yes;
        };
        ASSERT_TRUE(start());
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(state_.SettingsUnconfirmed);

        // Chosen: the board met now takes the values named.
        connect();
        EXPECT_TRUE(state_.BoardConfigured);
        const auto config = runtime_->config().snapshot();
        const bool profileRead = planted.how == test_support::Unreadable::RequiredMissing;
        EXPECT_EQ(config->Axis[0].resolution, profileRead ? 800 : 400);
        TAxisOrigin origin{};
        runtime_->frontEnd().GetOrigin(origin);
        EXPECT_EQ(origin[0], profileRead ? 0 : test_support::kOriginX);

        // The end: the file is left as it is, the others take their exit state.
        EXPECT_EQ(runtime_->registry().WriteExitState({}, 0, nullptr), std::vector<std::string>{});
        if (profileRead)
            EXPECT_FALSE(runtime_->frontEnd().SaveParameterFile()) << "the parameter file was written";
        EXPECT_TRUE(test_support::stillPlanted(path, planted.how));
        EXPECT_FALSE(rescue.rescued()) << "a reader waited on the pipe";
        if (planted.how != test_support::Unreadable::LinkLoop) {
            IniFile settings(folder_.str() + "Sparvel.ini");
            EXPECT_EQ(settings.ReadString("Settings", "Machine", ""), "Second");
            EXPECT_EQ(settings.ReadString("Settings", "SessionFlag", ""), "0");
        }
        {
            BoardCall call(state_);
            runtime_->controller().CloseUSB();
            state_.USBConnected = false;
            state_.CommStatus = TSparvelComm::ccNone;
        }
        fs::remove(path);
    }
}

TEST_F(UnreadSettingsTest, QuitAtTheQuestionEndsTheStartWithNothingConfigured) {
    test_support::writeProgramFolder(folder_.path());
    test_support::plant(folder_.path() / "Machines.ini", test_support::Unreadable::LinkLoop);
    dialogs_.answer = [](const QString&, const QString&) { return QMessageBox::No; };
    EXPECT_FALSE(start());
    EXPECT_TRUE(state_.SettingsUnconfirmed);
    ASSERT_TRUE(rig_.plugInRunning("UNR0002", 20.0));
    const size_t from = rig_.trace.mark();
    connect();
    EXPECT_FALSE(state_.BoardConfigured);
    EXPECT_EQ(rig_.trace.count("CM_STORE_CONFIG", from), 0u);
}

} // namespace
} // namespace sparvel::test
