#include "tests/ui_panel/panel_test_app.h"

#include <gtest/gtest.h>

#include <memory>

namespace sparvel::test {

namespace {

int argc = 1;
char name[] = "ui_panel_tests";
char* argv[] = {name, nullptr};
std::unique_ptr<QApplication> app;

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { panelTestApp(); }
    // A QApplication left to static destruction outlives parts of Qt it needs.
    void TearDown() override { app.reset(); }
};

// GoogleTest owns the environments it is given.
[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QApplication& panelTestApp() {
    if (!app) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    return *app;
}

} // namespace sparvel::test
