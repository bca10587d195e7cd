#include "ui/app/startup.h"

#include "ui_base/kit/dialog_service.h"
#include "ui/dialogs/splash_info.h"
#include "ui/dialogs/splash_screen.h"
#include "ui/main_window/main_window.h"

#include "machine/machine_state.h"
#include "platform/crash.h"
#include "platform/ini_file.h"
#include "platform/qt/single_instance.h"

#include "platform/program_path.h"
#include "platform/qt/catalogue_translator.h"
#include "platform/translation.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace sparvel {
namespace {

// A termination signal is turned into a close of the main window on the
// event loop: the handler only writes a byte. A question the window waits on
// (the start's, on settings it could not read) is closed first, which gives
// its cautious answer, and the window's close follows once it has returned.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void closeOnTerminationSignals(QWidget& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Why the program does not start: always on standard error, since a start
// from a menu or a script may have nowhere else to say it, and in a message
// box where someone can see one. The exit status of a start that failed.
int refuseStart(const QString& text) {
    std::fprintf(stderr, "Sparvel: %s\n", text.toLocal8Bit().constData());
    const QString platform = QGuiApplication::platformName();
    if (platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal")) {
        QtDialogService dialogs(nullptr);
        dialogs.warning(QStringLiteral("Sparvel-CNC"), text);
    }
    return 1;
}

// Every setting lives in the program folder: without one the program can
// keep nothing, and says so rather than failing at its first write.
int refuseProgramFolder(const std::string& reason) {
    return refuseStart(qtr(N_("The settings cannot be kept in the program folder: %1."))
                           .arg(QString::fromStdString(reason)) +
                       QStringLiteral("\n") +
                       qtr(N_("Start Sparvel with --home DIR naming a folder you may write.")));
}

} // namespace

int runProgram(QApplication& app, int argc, char** argv) {
    const std::string programPath = programPathFromArgs(argc, argv);
    QCoreApplication::installTranslator(&programTranslator());
    QApplication::setApplicationName(QStringLiteral("Sparvel-CNC"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    keepNumericLocaleC();

    if (auto problem = prepareProgramFolder(programPath))
        return refuseProgramFolder(*problem);

    // One program per user: a later start brings the running one forward.
    SingleInstance guard;
    switch (guard.acquire()) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Failed:
        return refuseStart(qtr(N_("Sparvel cannot tell whether it already runs for this user: %1."))
                               .arg(QString::fromStdString(guard.reason())));
    case SingleInstance::Outcome::First:
        break;
    }

    // A crash or a frozen window leaves "bugreport.txt" in the program folder.
    const CrashReportSettings crash{programPath, programVersionText(compiledProgramVersion()),
                                    TranslateMadExcept()};
    std::string crashError;
    if (!installFatalSignalHandler(crash, &crashError))
        std::fprintf(stderr, "Sparvel: no crash report will be written: %s\n", crashError.c_str());
    FreezeWatchdog watchdog(crash);
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&watchdog] { watchdog.heartbeat(); });
    heartbeat.start(1000);

    // The splash also reads the branding file the main window's menu uses.
    MainWindowOptions options;
    {
        SplashScreen splash(programPath, machineState());
        splash.exec();
        options.startRefusals = splash.refusals();
    }

    options.programPath = programPath;
    // The start writes the settings files (the session flag first): a file
    // there that cannot be written ends the start with its name, the window
    // gone first.
    std::unique_ptr<MainWindow> mainWindow;
    try {
        mainWindow = std::make_unique<MainWindow>(options);
    } catch (const IniWriteError& e) {
        return refuseProgramFolder(e.what());
    }
    MainWindow& window = *mainWindow;
    QObject::connect(&guard, &SingleInstance::activationRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    closeOnTerminationSignals(window);
    try {
        window.show();
    } catch (const IniWriteError& e) {
        mainWindow.reset();
        return refuseProgramFolder(e.what());
    }
    if (window.closedAtStart())
        return 1;
    const int result = app.exec();
    return window.closedAtStart() ? 1 : result;
}

} // namespace sparvel
