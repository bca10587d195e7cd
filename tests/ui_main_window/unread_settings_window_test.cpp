// The program started, with a simulated board plugged in, on a program folder
// whose machine profile or offsets in force cannot be read: the operator is
// asked in the settings' language (Italian) which names the file, why and
// what would stand in its place. Quitting there sends the board nothing and
// leaves the files; going on configures the board from the values named, and
// the end writes the other files' state but never the unread one.

#include "board_window.h"

#include "tests/support/pipe_rescue.h"
#include "tests/support/unread_settings_folder.h"

namespace sparvel::test {
namespace {

namespace fs = std::filesystem;
using test_support::kUnreadFiles;
using test_support::PlantedFile;
using test_support::Unreadable;

class UnreadSettingsWindowTest : public BoardWindowTest,
                                 public ::testing::WithParamInterface<PlantedFile> {
protected:
    // The folder with the test's file planted, a board plugged in, and the
    // start, the operator answering its question with `answer`; returns
    // where the file is.
    fs::path startPlanted(QMessageBox::StandardButton answer) {
        const PlantedFile& planted = GetParam();
        plugBoard();
        test_support::writeProgramFolder(folder.path());
        const fs::path path = folder.path() / planted.name;
        test_support::plant(path, planted.how);
        if (planted.how == Unreadable::Pipe)
            rescue_.emplace(path.string());
        dialogs.answers = {answer};
        startWindow(/*connectBoard=*/true);
        window->show();
        QApplication::setActiveWindow(window.get());
        expectAsked(planted);
        return path;
    }
    bool readerWaited() const { return rescue_ && rescue_->rescued(); }

    // The start's question was asked, once, as the operator must read it.
    void expectAsked(const PlantedFile& planted) {
        const std::string path = (folder.path() / planted.name).string();
        int asked = 0;
        for (const auto& shown : dialogs.shown) {
            if (shown.kind != ScriptedDialogService::Shown::Kind::Question)
                continue;
            ++asked;
            EXPECT_EQ(shown.caption, "Impostazioni non lette");
            const std::string text = shown.text.toStdString();
            EXPECT_NE(text.find(path), std::string::npos) << text;
            EXPECT_NE(text.find(planted.why), std::string::npos) << text;
            EXPECT_NE(text.find(planted.instead), std::string::npos) << text;
            EXPECT_NE(text.find("la macchina non si muove"), std::string::npos) << text;
        }
        EXPECT_EQ(asked, 1) << dialogs.texts().join(" | ").toStdString();
    }
    // Nothing of a configuration reached the board, and nothing moved it.
    void expectBoardUntouched() {
        for (const char* request : {"CM_GET_CONFIG", "CM_STORE_CONFIG", "CM_CONFIG_MATCH",
                                    "CM_JOG_AXIS", "CM_HOME", "CM_MOVE"})
            EXPECT_EQ(trace.count(request), 0u) << request;
        EXPECT_EQ(boardSteps(), (std::array<int32_t, 6>{}));
    }

    std::optional<test_support::PipeRescue> rescue_;
};

TEST_P(UnreadSettingsWindowTest, QuittingAtTheStartsQuestionSendsTheBoardNothingAndKeepsTheFiles) {
    const PlantedFile& planted = GetParam();
    const fs::path path = startPlanted(QMessageBox::No);
    EXPECT_TRUE(window->closedAtStart());
    ASSERT_TRUE(eventuallyWithEvents([&] { return !window->isVisible(); }));
    window.reset();
    expectBoardUntouched();
    EXPECT_TRUE(test_support::stillPlanted(path, planted.how));
    if (planted.how != Unreadable::Pipe)
        EXPECT_EQ(readFile(folder.path() / "Machines.ini"), test_support::kProfiles);
    EXPECT_FALSE(readerWaited()) << "a reader waited on the pipe";
}

// Going on: the board takes the values named (an MDI G0 X1 lands where they
// put it), and the end keeps the operator's profile choice, the window's
// layout and the session's end in "Sparvel.ini" while the unread file stays.
TEST_P(UnreadSettingsWindowTest, GoingOnConfiguresTheBoardFromTheValuesNamedAndTheEndKeepsTheFile) {
    const PlantedFile& planted = GetParam();
    const fs::path path = startPlanted(QMessageBox::Yes);
    ASSERT_FALSE(window->closedAtStart());
    ASSERT_TRUE(eventuallyWithEvents([&] { return state.CommStatus == TSparvelComm::ccConnected; }));
    EXPECT_TRUE(state.BoardConfigured);
    window->action("EnableMachine")->trigger();
    ASSERT_TRUE(window->session().MachineEnabled);

    // The factory's 400 steps/mm with the file's origin, or the profile's
    // 800 with the origin at zero.
    const bool offsetsUnread = planted.how == Unreadable::RequiredMissing;
    const int32_t expected =
        offsetsUnread ? 800 : static_cast<int32_t>((1 + test_support::kOriginX) * 400);
    window->mdiBox()->setCurrentText("G0 X1");
    QTest::keyClick(window->mdiBox()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(eventuallyWithEvents(
        [&] { return !window->session().Running && rig_.idle() && boardSteps()[0] != 0; }))
        << dialogs.texts().join(" | ").toStdString() << " / "
        << window->statusPanelText(2, 2).toStdString();
    EXPECT_EQ(boardSteps()[0], expected);

    dialogs.answers = {QMessageBox::Yes}; // closing with the machine enabled
    ASSERT_TRUE(window->close());
    window.reset();
    EXPECT_TRUE(test_support::stillPlanted(path, planted.how));
    EXPECT_FALSE(readerWaited()) << "a reader waited on the pipe";
    if (planted.how != Unreadable::LinkLoop) {
        const std::string ini = readFile(folder.path() / "Sparvel.ini");
        EXPECT_NE(ini.find("Machine=Second"), std::string::npos) << ini;
        EXPECT_NE(ini.find("SessionFlag=0"), std::string::npos) << ini;
        EXPECT_NE(ini.find("[Layout]"), std::string::npos) << ini;
    }
}

INSTANTIATE_TEST_SUITE_P(EachFile, UnreadSettingsWindowTest, ::testing::ValuesIn(kUnreadFiles),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name.erase(name.find('.'));
                             return name == "rs274ngc" ? std::string("ParameterFile") : name;
                         });

} // namespace
} // namespace sparvel::test
