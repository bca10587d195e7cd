// A job dropped into the CAM job folder while the program runs is opened in
// the main window and named in its caption; while a program runs it waits.
// The host below is the main window's side of the exchange.

#include "ui/dialogs/cam_job_folder.h"

#include "tests/support/qt/wait.h"
#include "tests/ui_main_window/window_fixture.h"
#include "ui/editor/gcode_editor.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace sparvel::test {
namespace {

class MainWindowJobHost final : public Vant3DJobHost {
public:
    explicit MainWindowJobHost(MainWindow& window) : window_(window) {}
    bool programIdle() override {
        const OperatorSession& f = window_.session();
        const bool idle = !f.Running && !f.Homing && !f.RunningSD && !f.RunningMDI && !f.SimON &&
                          f.ScannerStatus == TScannerStatus::scsIdle &&
                          QApplication::activeModalWidget() == nullptr;
        if (!idle)
            ++refused;
        return idle;
    }
    bool openJobFile(const std::string& path) override {
        return window_.askToSaveProgram() && window_.openProgramFile(path);
    }

    // How often a complete job found the program busy.
    int refused = 0;

private:
    MainWindow& window_;
};

class CamJobWindow : public WindowFixture {
protected:
    void SetUp() override {
        makeWindow();
        window->show();
        jobsFolder = folder.path() / "Vant3DJobs";
        std::filesystem::create_directory(jobsFolder);
        state.Vant3DFileFolder.set(jobsFolder.string());
        host = std::make_unique<MainWindowJobHost>(*window);
        jobs = std::make_unique<Vant3DJobFolder>(state.Vant3DFileFolder, *host);
        jobs->InitVant3DJob();
        // The main window's 250 ms tick.
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, [this] { jobs->PollVant3DJob(); });
        timer->start(250);
    }
    void TearDown() override {
        timer.reset();
        jobs.reset();
        WindowFixture::TearDown();
    }
    void drop(const std::string& name, const std::string& text) {
        std::ofstream(jobsFolder / name) << text;
    }

    std::filesystem::path jobsFolder;
    std::unique_ptr<MainWindowJobHost> host;
    std::unique_ptr<Vant3DJobFolder> jobs;
    std::unique_ptr<QTimer> timer;
};

TEST_F(CamJobWindow, AJobDroppedWhileTheProgramRunsIsOpenedAndNamedInTheCaption) {
    drop("JOB_41.iso", "G0 X10 Y10\nG1 X20 F500\nM30\n");
    ASSERT_TRUE(test_support::eventuallyWithEvents(
        [&] { return window->windowTitle().endsWith("JOB_41.iso"); }, 10000))
        << window->windowTitle().toStdString();
    EXPECT_TRUE(window->session().CompiledOK);
    EXPECT_EQ(window->editor()->programLines().front(), "G0 X10 Y10");
#ifdef SPARVEL_SCREENSHOT_DIR
    QDir().mkpath(SPARVEL_SCREENSHOT_DIR);
    window->grab().save(QStringLiteral(SPARVEL_SCREENSHOT_DIR "/cam_job_opened.png"));
#endif

    // A second job of the same run is taken too, but not while a program runs.
    window->session().Running = true;
    host->refused = 0;
    drop("JOB_42.iso", "G0 X5\nM30\n");
    // Complete at the second look, the job waits on the program: refused
    // twice, it is still not taken.
    ASSERT_TRUE(test_support::eventuallyWithEvents([&] { return host->refused >= 2; }, 10000));
    EXPECT_TRUE(window->windowTitle().endsWith("JOB_41.iso"));
    window->session().Running = false;
    ASSERT_TRUE(test_support::eventuallyWithEvents(
        [&] { return window->windowTitle().endsWith("JOB_42.iso"); }, 10000))
        << window->windowTitle().toStdString();
    EXPECT_EQ(window->editor()->programLines().front(), "G0 X5");
}

} // namespace
} // namespace sparvel::test
