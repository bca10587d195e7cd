#pragma once
// A main window on a program folder of its own (with the program's catalogues
// linked in), its own machine state and a scripted dialog service.

#include "ui_base/kit/scripted_dialog_service.h"
#include "ui/main_window/main_window.h"

#include "machine/machine_state.h"
#include "platform/program_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <memory>
#include <string>

// Readable failures for Qt's strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    for (const QString& s : list)
        *os << '"' << s.toStdString() << "\" ";
    *os << '}';
}
QT_END_NAMESPACE

namespace sparvel::test {

class WindowFixture : public ::testing::Test {
protected:
    // `settings` is written as "Sparvel.ini" before the window is made.
    void makeWindow(const std::string& settings = "[Settings]\nLanguage=1\nCheckForUpdates=0\n",
                    bool connectBoard = false) {
        // A second window on the same folder is the program's next start.
        if (!std::filesystem::exists(folder.path() / "locale"))
            std::filesystem::create_directory_symlink(executableFolder() + "locale",
                                                      folder.path() / "locale");
        std::ofstream(folder.path() / "Sparvel.ini") << settings;
        startWindow(connectBoard);
    }
    // The window on the folder as it stands, "Sparvel.ini" included.
    void startWindow(bool connectBoard = false) {
        if (!std::filesystem::exists(folder.path() / "locale"))
            std::filesystem::create_directory_symlink(executableFolder() + "locale",
                                                      folder.path() / "locale");
        MainWindowOptions options;
        options.programPath = folder.str();
        options.dialogs = &dialogs;
        options.connectBoard = connectBoard;
        options.state = &state;
        options.startRefusals = startRefusals;
        options.firmwareUpdate = [this](const std::string& found, const std::string& required) {
            return firmwareUpdate(found, required);
        };
        window = std::make_unique<MainWindow>(options);
    }
    // The button on the window that carries the command `action`.
    QToolButton* buttonFor(const char* action) const {
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->defaultAction() == window->action(action))
                return b;
        return nullptr;
    }
    void TearDown() override {
        if (window && window->isVisible())
            window->close();
        window.reset();
    }

    // No update window waits on a test: by default an update that cannot succeed.
    std::function<bool(const std::string& found, const std::string& required)> firmwareUpdate =
        [](const std::string&, const std::string&) { return false; };
    test_support::TempFolder folder{"window"};
    MachineState state;
    // What the splash refused before the window, as the start hands it on.
    std::vector<FileRefusal> startRefusals;
    ScriptedDialogService dialogs;
    std::unique_ptr<MainWindow> window;
};

} // namespace sparvel::test
