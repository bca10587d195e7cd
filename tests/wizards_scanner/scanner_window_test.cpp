// The scanner window with a recording main window, on the controller object
// and the simulated board served through the controller library: a surface
// under the probe, a raster scan end to end, the point file and the STL read
// back and compared with the surface.

#include "wizards/scanner/scanner_window.h"

#include "platform/text_file.h"
#include "tests/machine/simulated_controller_rig.h"
#include "ui_base/kit/num_edit.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "wizards/scanner/scan_mesh.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace sparvel::scanner {
namespace {

using test::SimulatedControllerRig;

struct RecordingHost : ScannerHost {
    TScannerStatus status = TScannerStatus::scsIdle;
    bool allowed = true;
    TNCPosition offset{0, 0, -30};
    std::optional<std::pair<TVector3f, TVector3f>> volume;
    int pointSize = 0;
    int drawnBlocks = 0;
    int cleared = 0;
    int workPage = 0;
    std::optional<TMeshObject> mesh;
    bool info = false;
    QStringList messages;

    TScannerStatus scannerStatus() const override { return status; }
    void setScannerStatus(TScannerStatus s) override { status = s; }
    bool scanAllowed() const override { return allowed; }
    TNCPosition currentOffset() const override { return offset; }
    void setScanVolume(std::optional<std::pair<TVector3f, TVector3f>> box) override {
        volume = box;
    }
    void setCameraTarget(TVector3f) override {}
    void ClearScanObjects() override { ++cleared; }
    void drawScanPoints(std::span<const TScanDataPoint>) override { ++drawnBlocks; }
    void setScanPointSize(int size) override { pointSize = size; }
    void showScanMesh(const TMeshObject& m) override { mesh = m; }
    void setShowScannerInfo(bool show) override { info = show; }
    void showWorkPage() override { ++workPage; }
    void showMessage(const QString& text) override { messages << text; }
};

// The work surface under the probe, mm.
double surface(double x, double y) {
    return -25 + 0.5 * x + 0.25 * y;
}

void scanMachine(ConfigSnapshot& c) {
    c.AxisNumber = 1;
    for (int i = 0; i < 3; ++i) {
        TAxis& a = c.Axis[i];
        a.resolution = 100;
        a.MaxVelocity = 6000;
        a.Acceleration = 1000;
        a.MaxLim = 200;
        a.MinLim = -200;
    }
    c.ScanAxis = 0;
    c.ApproachVelocity = 20;
    c.DetachVelocity = 50;
}

class ScannerWindowTest : public ::testing::Test, protected SimulatedControllerRig {
protected:
    ScannerWindowTest() : SimulatedControllerRig("scanner") {
        config_.edit(scanMachine);
        registry_.scanner = {4, 5.5, 20, 0.5, 0.5};
        window_ = std::make_unique<ScannerWindow>(ScannerContext{host_, dialogs_, config_, state_,
                                                               com_, registry_, log_,
                                                               maintenance_, clock_});
    }
    ~ScannerWindowTest() override {
        window_.reset();
        unplug();
    }

    std::string stlName() const { return (programFolder_.path() / "part.stl").string(); }

    void connectBoard() {
        ASSERT_TRUE(plugIn("SCAN001"));
        connectAndConfigure();
        board_.withMachine([](board::BoardMachine& m) { m.setSurface(surface); });
    }

    // The polling thread's part: status reads while board time passes, each
    // event handed to the window as the main window's polling host does.
    // Stops at the end of the scan or when `until` holds; false on time-out.
    bool runBoard(const std::function<bool()>& until = {}) {
        for (int i = 0; i < 20000; ++i) {
            board_.advance(20);
            clock_.advance(20);
            uint8_t event = 0;
            {
                BoardCall call(state_);
                if (com_.GetUpdatePosition())
                    event = call->Event;
            }
            if (event == EV_SCAN_DATA_AV || event == EV_END_SCAN) {
                {
                    BoardCall call(state_);
                    com_.ReadScanData();
                }
                const auto block = state_.ScanDataPoints.get();
                const int32_t added = window_->AddPointsToScan(block);
                if (event == EV_END_SCAN) {
                    window_->SaveScan();
                    return true;
                }
                window_->NewAcquiredSample(window_->AcquiredSamples() + added);
            }
            if (until && until())
                return true;
        }
        return false;
    }

    bool startScan() {
        window_->show();
        window_->setOutputFilename(QString::fromStdString(stlName()));
        return window_->ScanExecute();
    }

    RecordingHost host_;
    ScriptedDialogService dialogs_;
    RegistryUnit registry_{programFolder_.str(), config_};
    TMaintenanceCounters maintenance_{programFolder_.str() + "Maintenance.ini",
                                      [] { return AxisValues{100, 100, 100, 100, 100, 100}; }};
    std::unique_ptr<ScannerWindow> window_;
};

std::vector<TVector3f> readPointFile(const std::string& name) {
    std::vector<TVector3f> points;
    const std::optional<std::string> text = readTextFile(name);
    if (!text)
        return points;
    for (std::string_view line : splitLines(*text)) {
        TVector3f p;
        std::string copy(line);
        EXPECT_EQ(std::sscanf(copy.c_str(), "%f %f %f", &p.x, &p.y, &p.z), 3) << copy;
        points.push_back(p);
    }
    return points;
}

TEST_F(ScannerWindowTest, ShowingAndCancellingMoveTheScanState) {
    window_->show();
    EXPECT_EQ(host_.status, TScannerStatus::scsPreparing);
    ASSERT_TRUE(host_.volume);
    EXPECT_EQ(host_.volume->first, (TVector3f{0, 0, -30}));
    EXPECT_EQ(host_.volume->second, (TVector3f{4, 5.5f, -10}));

    // No file yet: no scan; a file and a machine ready: scan.
    EXPECT_FALSE(window_->scanButton()->isEnabled());
    dialogs_.fileNames.push_back(QString::fromStdString(programFolder_.str() + "part"));
    window_->chooseFileClick();
    EXPECT_EQ(window_->OutputFilename().toStdString(), stlName());
    EXPECT_EQ(registry_.globals.SaveDialogScanID, programFolder_.path().string());
    EXPECT_TRUE(window_->scanButton()->isEnabled());
    // The point file's own name would be overwritten by the mesh.
    dialogs_.fileNames.push_back(QString::fromStdString(programFolder_.str() + "part.ASC"));
    window_->chooseFileClick();
    EXPECT_EQ(window_->OutputFilename().toStdString(), programFolder_.str() + "part.ASC.stl");
    host_.allowed = false;
    window_->updateActions();
    EXPECT_FALSE(window_->scanButton()->isEnabled());

    QDir().mkpath(SCREENSHOT_DIR);
    window_->grab().save(QString(SCREENSHOT_DIR) + "/scanner_window.png");

    window_->close();
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
    EXPECT_FALSE(host_.volume);
}

// Opened from the main window's menu, the window comes to the front with its
// first size field taking the keys, and Escape closes it as Cancel does.
TEST_F(ScannerWindowTest, ItOpensWithTheFocusAndEscapeClosesIt) {
    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(typing->objectName(), "ScanDimX");
    QTest::keyClick(typing, Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
}

TEST_F(ScannerWindowTest, RefusedValuesAndARefusedStartLeaveTheWindowPreparing) {
    // A resolution of one step.
    registry_.scanner.ScanResX = 0.01;
    window_ = std::make_unique<ScannerWindow>(ScannerContext{host_, dialogs_, config_, state_, com_,
                                                           registry_, log_, maintenance_, clock_});
    EXPECT_FALSE(startScan());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text.toStdString(), "X resolution value is too small.");
    EXPECT_EQ(host_.status, TScannerStatus::scsPreparing);

    // Large moves: the operator says no (the script's default).
    registry_.scanner = {4, 5.5, 20, 1.5, 0.5};
    window_ = std::make_unique<ScannerWindow>(ScannerContext{host_, dialogs_, config_, state_, com_,
                                                           registry_, log_, maintenance_, clock_});
    EXPECT_FALSE(startScan());
    EXPECT_EQ(dialogs_.shown.back().kind, ScriptedDialogService::Shown::Kind::Question);
    EXPECT_EQ(host_.status, TScannerStatus::scsPreparing);
    EXPECT_EQ(host_.cleared, 0);

    // Values accepted, but no board to start on.
    registry_.scanner = {4, 5.5, 20, 0.5, 0.5};
    window_ = std::make_unique<ScannerWindow>(ScannerContext{host_, dialogs_, config_, state_, com_,
                                                           registry_, log_, maintenance_, clock_});
    EXPECT_FALSE(startScan());
    EXPECT_TRUE(dialogs_.shown.back().text.startsWith("The scan did not start."));
    EXPECT_EQ(host_.status, TScannerStatus::scsPreparing);
    EXPECT_TRUE(window_->isVisible());
    EXPECT_FALSE(host_.info);
    // Nothing runs, so nothing is saved over the chosen file.
    window_->SaveScan();
    EXPECT_FALSE(std::filesystem::exists(stlName()));
}

// Each field of the two groups has a name of its own, on the accessibility
// bus and in its refusal: "X" names both an X size and an X resolution.
TEST_F(ScannerWindowTest, EachFieldIsNamedApartAloudAndInItsRefusal) {
    window_->show();
    struct Case {
        const char* field;
        const char* name;
    };
    const Case cases[] = {{"ScanDimX", "X scan dimension"}, {"ScanDimY", "Y scan dimension"},
                          {"ScanDimZ", "Z scan dimension"}, {"ScanResX", "X resolution"},
                          {"ScanResY", "Y resolution"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto* field = window_->findChild<TPBNumEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        QAccessibleInterface* aloud = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(aloud, nullptr);
        EXPECT_EQ(aloud->text(QAccessible::Name), QString::fromLatin1(c.name));
        field->setText(QStringLiteral("1.234,5"));
        EXPECT_FALSE(field->commit());
        EXPECT_TRUE(field->refusal().startsWith(QString::fromLatin1(c.name) + QStringLiteral(": ")))
            << field->refusal().toStdString();
    }
}

TEST_F(ScannerWindowTest, ScansASurfaceEndToEnd) {
    connectBoard();
    ASSERT_TRUE(startScan());
    EXPECT_EQ(host_.status, TScannerStatus::scsScanning);
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(host_.info);
    EXPECT_EQ(host_.workPage, 1);
    EXPECT_EQ(host_.pointSize, 3);
    EXPECT_EQ(window_->ColumnCount(), 8);
    EXPECT_EQ(window_->RowCount(), 11);
    EXPECT_EQ(window_->GetSamplesPerHour(), "");
    // Opening and closing the window meanwhile leaves the scan running.
    window_->show();
    window_->close();
    EXPECT_EQ(host_.status, TScannerStatus::scsScanning);

    double percentSeen = 0;
    ASSERT_TRUE(runBoard([&] {
        percentSeen = std::max(percentSeen, window_->GetPercentDone());
        return false;
    }));
    EXPECT_GT(percentSeen, 50);
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
    EXPECT_FALSE(host_.info);
    EXPECT_EQ(host_.drawnBlocks, 3); // 40 points, the last 4, and the empty read at the end
    EXPECT_EQ(host_.messages.back().toStdString(), "File STL successfully saved");

    // The point file: every point touched, on the surface.
    const std::vector<TVector3f> points = readPointFile(programFolder_.str() + "part.asc");
    ASSERT_EQ(points.size(), 44u); // 11 rows of 4
    for (const TVector3f& p : points) {
        EXPECT_NEAR(p.z, surface(p.x, p.y), 0.05) << p.x << " " << p.y;
        EXPECT_NEAR(std::fmod(p.x, 1.0), 0, 1e-4);
    }

    // The STL: 10 row pairs of 3 cells, each vertex on the surface; the first
    // point of a row takes the height of the second.
    const StlReadResult stl = TGLSTLVectorFile::LoadFromFile(stlName());
    ASSERT_TRUE(stl.mesh) << stl.error->message();
    EXPECT_EQ(stl.mesh->triangleCount(), 60);
    EXPECT_EQ(*stl.mesh, *host_.mesh);
    for (const TVector3f& v : stl.mesh->Vertices) {
        const double x = v.x < 0.5 ? 1 : v.x;
        EXPECT_NEAR(v.z, surface(x, v.y), 0.05) << v.x << " " << v.y;
    }
    for (const TVector3f& n : stl.mesh->Normals)
        EXPECT_GT(n.z, 0.8);

    const std::vector<std::string> log = test_support::logTexts(log_);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        " Inizio scansione 0.500 0.500 4.000 5.500 20.000"),
              log.end());
    EXPECT_EQ(log.back(), " Fine Scansione");
}

// The board's own work surface, as a newcomer meets it: a scan volume set
// round it inside the soft limits finds it at every point, with no limit.
TEST_F(ScannerWindowTest, TheBoardsOwnSurfaceIsFoundInsideTheLimits) {
    ASSERT_TRUE(plugIn("SCAN001"));
    connectAndConfigure();
    host_.offset = TNCPosition{0, 0, -60};
    ASSERT_TRUE(startScan());
    ASSERT_TRUE(runBoard());
    EXPECT_EQ(state_.CInfo().MStatus, TControllerStatus::csIdle);
    const std::vector<TVector3f> points = readPointFile(programFolder_.str() + "part.asc");
    ASSERT_EQ(points.size(), 44u);
    for (const TVector3f& p : points) {
        EXPECT_GT(p.z, -60);
        EXPECT_LT(p.z, -40);
    }
}

TEST_F(ScannerWindowTest, AScanStoppedMidwaySavesWhatCameOnce) {
    connectBoard();
    ASSERT_TRUE(startScan());
    ASSERT_TRUE(runBoard([&] { return window_->AcquiredSamples() >= 40; }));
    ASSERT_EQ(host_.status, TScannerStatus::scsScanning);

    // The operator stops: the main window stops the board and saves.
    com_.DoStop();
    window_->SaveScan();
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
    const std::optional<std::string> pointFile = readTextFile(programFolder_.str() + "part.asc");
    const std::optional<std::string> stlFile = readTextFile(stlName());
    ASSERT_TRUE(pointFile && stlFile);
    EXPECT_EQ(readPointFile(programFolder_.str() + "part.asc").size(), 40u);
    // Ten whole rows: nine row pairs of three cells.
    EXPECT_EQ(TGLSTLVectorFile::LoadFromStream(*stlFile).mesh->triangleCount(), 54);

    // Whatever the board still reports, the files stay as saved.
    runBoard([] { return false; });
    window_->SaveScan();
    EXPECT_EQ(readTextFile(programFolder_.str() + "part.asc"), pointFile);
    EXPECT_EQ(readTextFile(stlName()), stlFile);
}

TEST_F(ScannerWindowTest, AFailedWriteSaysSo) {
    connectBoard();
    window_->show();
    window_->setOutputFilename(
        QString::fromStdString(programFolder_.str() + "missing-folder/part.stl"));
    ASSERT_TRUE(window_->ScanExecute());
    ASSERT_TRUE(runBoard());
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
    EXPECT_FALSE(host_.messages.contains("File STL successfully saved"));
    ASSERT_FALSE(dialogs_.shown.empty());
    EXPECT_TRUE(dialogs_.shown.back().text.contains("part.stl"));
    EXPECT_TRUE(dialogs_.shown.back().text.contains("part.asc"));
}

TEST_F(ScannerWindowTest, ClosingTheProgramDuringAScanAsksThenSaves) {
    // No scan: nothing to ask.
    EXPECT_TRUE(window_->queryCloseProgram());
    EXPECT_TRUE(dialogs_.shown.empty());

    connectBoard();
    ASSERT_TRUE(startScan());
    ASSERT_TRUE(runBoard([&] { return window_->AcquiredSamples() >= 40; }));
    EXPECT_FALSE(window_->queryCloseProgram()); // the script says no
    EXPECT_EQ(host_.status, TScannerStatus::scsScanning);
    EXPECT_FALSE(std::filesystem::exists(stlName()));

    dialogs_.answers.push_back(QMessageBox::Yes);
    EXPECT_TRUE(window_->queryCloseProgram());
    EXPECT_EQ(host_.status, TScannerStatus::scsIdle);
    EXPECT_EQ(readPointFile(programFolder_.str() + "part.asc").size(), 40u);
    EXPECT_TRUE(std::filesystem::exists(stlName()));
}

} // namespace
} // namespace sparvel::scanner
