#pragma once
// One QApplication for the panel's widget tests, on the offscreen platform
// unless the environment names another.

#include <QApplication>

namespace sparvel::test {

inline QApplication& panelTestApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_panel_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace sparvel::test
