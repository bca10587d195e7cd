#pragma once
// The one QApplication of a widget test program, made on first use, offscreen
// unless the environment asks for another platform.

#include <QApplication>

namespace sparvel::test_support {

inline QApplication& qtApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_dialogs_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

} // namespace sparvel::test_support
