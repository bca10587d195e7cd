// Stop within reach while the window draws the largest program and the tool
// moves: the real main window against a simulated board in this process.
//
// Run on a display of its own (Xvfb, Mesa's software OpenGL):
//   tests/support/with-xvfb.sh build/bin/window_stop_bench [--lines N]
//       [--seconds S] [--shape raster|straight] [--nodes] [--zoom NOTCHES]
// (defaults: 2400000 lines, 10 s, raster; --nodes shows the contouring
// nodes, --zoom turns the wheel that many notches, forward or back). The program is written once into build/bench-inputs/: raster is a surfacing raster of short X Y Z moves
// (some 67 MB at 2.4 M lines), straight the preview benchmark's straight
// moves across the work (some 50 MB), which no coarser copy stands for.
//
// The board runs a program from its card (real time); meanwhile the operator
// opens the large program with Open NC, it is read behind its box and
// compiled, and the 3D view shows it with the tool moving. Measured:
// - the longest time the window's thread was held by one piece of work
//   (a frame, an event) while the program was opened and compiled, and then
//   over SECONDS with the program drawn and the tool moving, with the number
//   of 3D frames drawn meanwhile;
// - the longest gap between two position polls the board answered;
// - the Stop latency: from a click on Stop, queued to the window from another
//   thread as the window system queues it, to the board reading the stop.
// Targets: the longest hold under 100 ms, polls every 150 ms at the most, Stop
// under 100 ms.

#include "tests/support/qt/wait.h"
#include "tests/support/simulated_board_rig.h"
#include "tests/ui_main_window/card_run.h"
#include "ui/main_window/main_window.h"
#include "ui_base/kit/scripted_dialog_service.h"
#include "ui_base/scene/main_view_3d.h"

#include "machine/machine_state.h"
#include "platform/program_path.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace sparvel;
namespace fs = std::filesystem;
using WallClock = std::chrono::system_clock;

// `raster`: rows along X over 200 x 200 mm of a rippled surface, each row one
// line a sample. `straight`: the preview benchmark's straight moves, which
// cross the work back and forth (no coarser copy can stand for them).
fs::path largeProgram(long lines, const std::string& shape) {
    const fs::path dir = fs::path(executableFolder()) / ".." / "bench-inputs";
    fs::create_directories(dir);
    const fs::path path = dir / ("stop_" + shape + "_" + std::to_string(lines) + ".ngc");
    if (fs::exists(path))
        return path;
    std::ofstream out(path);
    char buffer[64];
    if (shape == "straight") {
        out << "G21 G90 G17\nF1200\n";
        for (long i = 0; i < lines; ++i) {
            std::snprintf(buffer, sizeof buffer, "G%d X%.3f Y%.3f\n", i % 50 == 0 ? 0 : 1,
                          static_cast<double>(i % 1000) * 0.125, static_cast<double>(i % 777) * 0.25);
            out << buffer;
        }
        out << "M2\n";
        return path;
    }
    out << "G21 G90 G17\nG0 Z5\nG0 X0 Y0\nG1 Z0 F2400\n";
    const long perRow = 2000;
    const long rows = std::max(1L, lines / perRow);
    for (long r = 0; r < rows; ++r) {
        const double y = 200.0 * static_cast<double>(r) / static_cast<double>(rows);
        for (long i = 0; i < perRow; ++i) {
            const long k = r % 2 == 0 ? i : perRow - 1 - i;
            const double x = 200.0 * static_cast<double>(k) / static_cast<double>(perRow);
            const double z = -2.0 + std::sin(x * 0.15) * std::cos(y * 0.11);
            std::snprintf(buffer, sizeof buffer, "G1 X%.3f Y%.3f Z%.3f\n", x, y, z);
            out << buffer;
        }
    }
    out << "G0 Z5\nM30\n";
    return path;
}

bool waitFor(const std::function<bool()>& done, int limitMs) {
    return test_support::eventuallyWithEvents(done, limitMs);
}

// The longest time between two turns of the window's event loop: a timer
// that asks to run every millisecond runs late by as long as the thread was
// held.
class HoldWatch {
public:
    HoldWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_)
                longestNs_ = std::max(longestNs_, now - *last_);
            last_ = now;
        });
        clock_.start();
        timer_.start(1);
    }
    void restart() {
        longestNs_ = 0;
        last_.reset();
    }
    double longestMs() const { return static_cast<double>(longestNs_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    std::optional<qint64> last_;
    qint64 longestNs_ = 0;
};

double longestPollGapMs(const test_support::TraceRecorder& trace, size_t from) {
    std::optional<WallClock::time_point> last;
    double longest = 0;
    for (const auto& r : trace.requests(from)) {
        if (r.text != "CM_GETPOS")
            continue;
        if (last)
            longest = std::max(longest, std::chrono::duration<double, std::milli>(r.at - *last).count());
        last = r.at;
    }
    return longest;
}

int fail(const char* what) {
    std::fprintf(stderr, "window stop bench: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    long lines = 2400000;
    int seconds = 10;
    std::string shape = "raster";
    bool nodes = false;
    int zoom = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--nodes")
            nodes = true;
        else if (arg == "--lines" && i + 1 < argc)
            lines = std::stol(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::stoi(argv[++i]);
        else if (arg == "--zoom" && i + 1 < argc)
            zoom = std::stoi(argv[++i]);
        else if (arg == "--shape" && i + 1 < argc)
            shape = argv[++i];
        else
            return fail("usage: window_stop_bench [--lines N] [--seconds S] [--shape raster|straight] [--nodes] [--zoom NOTCHES]");
    }
    const fs::path program = largeProgram(lines, shape);

    test_support::TempFolder folder{"window-stop-bench"};
    test_support::SimulatedBoardRig rig("window-stop-bench-boards");
    const fs::path card = folder.path() / "card";
    fs::create_directory(card);
    rig.makeBoard({}, board::CardOptions{card});
    if (!rig.plugInRunning("BENCH001", 1.0))
        return fail("the board did not start");

    fs::create_directory_symlink(executableFolder() + "locale", folder.path() / "locale");
    std::ofstream(folder.path() / "Sparvel.ini") << "[Settings]\nLanguage=1\nCheckForUpdates=0\n";
    MachineState state;
    ScriptedDialogService dialogs;
    MainWindowOptions options;
    options.programPath = folder.str();
    options.dialogs = &dialogs;
    options.connectBoard = true;
    options.state = &state;
    options.firmwareUpdate = [](const std::string&, const std::string&) { return false; };
    auto window = std::make_unique<MainWindow>(options);
    window->resize(1280, 900);
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!waitFor([&] { return state.CommStatus == TSparvelComm::ccConnected; }, 10000))
        return fail("the board was not connected");
    window->action("EnableMachine")->trigger();
    if (nodes)
        window->action("ShowContouringNodes")->setChecked(true);

    // A long slow move run from the card.
    const fs::path cardProgram = folder.path() / "slow.nc";
    std::ofstream(cardProgram) << "G21 G90\nG1 X150 Y150 F200\nG1 X0 Y0\nM30\n";
    dialogs.fileNames = {QString::fromStdString(cardProgram.string())};
    window->action("OpenNC")->trigger();
    if (!waitFor([&] { return !window->compiling(); }, 10000))
        return fail("the card's program did not compile");
    if (!test::startCardRun(*window, dialogs, "slow.spv"))
        return fail("the card run did not start");
    if (!waitFor([&] { return rig.steps()[0] > 400; }, 10000))
        return fail("the board does not move");

    HoldWatch hold;
    const auto openStart = std::chrono::steady_clock::now();
    const size_t openFrom = rig.trace.mark();
    dialogs.fileNames = {QString::fromStdString(program.string())};
    window->action("OpenNC")->trigger();
    // Opened once compiled and drawn: the first frames upload the path.
    if (!waitFor([&] { return !window->compiling(); }, 600000))
        return fail("the large program did not compile");
    if (!waitFor([&] { return window->view()->renderStats().pathSegments > 0 && !window->view()->framePending(); },
                 60000))
        return fail("the large program was not drawn");
    const double openSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - openStart).count();
    const double openHoldMs = hold.longestMs();
    const double openPollGapMs = longestPollGapMs(rig.trace, openFrom);
    if (!window->session().CompiledOK)
        return fail("the large program was not compiled");

    // The program drawn, the tool moving; the view zoomed in on it by the
    // wheel where asked.
    for (int i = 0; i < std::abs(zoom); ++i) {
        scene::MainView3D* view = window->view();
        const QPointF centre(view->width() / 2.0, view->height() / 2.0);
        QWheelEvent wheel(centre, view->mapToGlobal(centre), {}, {0, zoom > 0 ? 120 : -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    waitFor([] { return false; }, 500);
    hold.restart();
    const size_t drawnFrom = rig.trace.mark();
    const int64_t framesBefore = window->view()->renderStats().frames;
    waitFor([] { return false; }, seconds * 1000);
    const double drawnHoldMs = hold.longestMs();
    const int64_t frames = window->view()->renderStats().frames - framesBefore;
    const double drawnPollGapMs = longestPollGapMs(rig.trace, drawnFrom);
    const std::array<int32_t, 6> steps = rig.steps();

    // Stop, clicked as the window system hands a click over: queued behind
    // whatever the window's thread is doing.
    QToolButton* stop = nullptr;
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->defaultAction() == window->action("StopP"))
            stop = b;
    if (stop == nullptr)
        return fail("no Stop button");
    const size_t stopFrom = rig.trace.mark();
    WallClock::time_point clicked;
    std::thread clicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(137));
        clicked = WallClock::now();
        QMetaObject::invokeMethod(
            window.get(),
            [&] {
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  stop->mapTo(window.get(), stop->rect().center()));
            },
            Qt::QueuedConnection);
    });
    std::optional<WallClock::time_point> stopRead;
    waitFor([&] {
        for (const auto& r : rig.trace.requests(stopFrom))
            if (r.text.starts_with("CM_STOP"))
                stopRead = r.at;
        return stopRead.has_value();
    }, 30000);
    clicker.join();

    std::printf("window stop bench: %ld lines %s (%.1f MB)%s, %d s drawn, software OpenGL\n", lines,
                shape.c_str(), static_cast<double>(fs::file_size(program)) / 1e6,
                nodes ? " with its contouring nodes" : "", seconds);
    std::printf("  open, compile and first drawing during the card run: %.1f s, longest hold of the window's thread "
                "%.0f ms, longest gap between polls %.0f ms\n",
                openSeconds, openHoldMs, openPollGapMs);
    const scene::RenderStats& drawn = window->view()->renderStats();
    std::printf("  drawn with the tool moving (board at X %d steps): longest hold %.0f ms, %lld 3D "
                "frames of %lld of the %lld segments, longest gap between polls %.0f ms\n",
                steps[0], drawnHoldMs, static_cast<long long>(frames),
                static_cast<long long>(drawn.drawnPathSegments), static_cast<long long>(drawn.pathSegments),
                drawnPollGapMs);
    if (stopRead)
        std::printf("  Stop: click to the board reading it %.0f ms\n",
                    std::chrono::duration<double, std::milli>(*stopRead - clicked).count());
    else
        std::printf("  Stop: never reached the board\n");
    window->close();
    return stopRead ? 0 : 1;
}
