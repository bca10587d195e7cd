#pragma once
// The window's side of the jog, origin and connection acts: what each act
// asks of the window, answered through what the window offers publicly and
// the parts of it each is handed. They are made with the acts, before the
// window's widgets: the parts are records the window fills as it builds
// them, and the loose widgets come with bind() once they exist.

#include "ui/main_window/main_window_parts.h"
#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/jog_acts.h"
#include "ui/operator_acts/origin_acts.h"

class QDockWidget;
class QLabel;

namespace sparvel {

class MainWindow;
class MessageBar;

class JogWindowAdapter final : public JogWindow {
public:
    JogWindowAdapter(JogPanel& jog, OverridePanel& overrides) : jog_(jog), overrides_(overrides) {}

    void setFeedOverrideEnabled(bool enabled) override;
    void showJogging(bool jogging) override;
    void releasePad() override;
    void rememberDistance() override;
    void refuseDistance(const QString& message) override;
    void showVelocityMode() override;

private:
    JogPanel& jog_;
    OverridePanel& overrides_;
};

class OriginWindowAdapter final : public OriginWindow {
public:
    OriginWindowAdapter(MainWindow& window, PositionPanel& position, WindowMenus& menus,
                        ToolWindows& windows)
        : window_(window), position_(position), menus_(menus), windows_(windows) {}
    // The read-outs' dock, which the position dialog opens beside, and the
    // status bar's origin panel.
    void bind(QDockWidget* readouts, QLabel* originPanel) {
        readouts_ = readouts;
        originPanel_ = originPanel;
    }

    bool compiling() const override;
    void mustCompileAgain() override;
    void compile() override;
    void updateMdi() override;
    void updatePosition() override;
    void updateActions() override;
    void showAxisMenu(int axis) override;
    std::optional<std::array<double, 6>> askPosition(int axis) override;
    void showOrigin(const std::string& text, std::optional<bool> red,
                    const TNCPosition& origin) override;
    void refreshOffsets() override;

private:
    MainWindow& window_;
    PositionPanel& position_;
    WindowMenus& menus_;
    ToolWindows& windows_;
    QDockWidget* readouts_ = nullptr;
    QLabel* originPanel_ = nullptr;
};

class ConnectionWindowAdapter final : public ConnectionWindow {
public:
    // `firmwareUpdate`: the update a test puts in place of the firmware
    // window's, when given.
    ConnectionWindowAdapter(
        MainWindow& window, const WindowLife& life, ToolWindows& windows,
        std::function<bool(const std::string& found, const std::string& required)> firmwareUpdate)
        : window_(window), life_(life), windows_(windows),
          firmwareUpdate_(std::move(firmwareUpdate)) {}
    void bind(MessageBar* messages) { messages_ = messages; }

    bool closing() const override;
    void post(std::function<void()> call) override;
    bool updateFirmware(const std::string& found, const std::string& required) override;
    void showBoard() override;
    void updateActions() override;
    void showBoardError(const QString& text) override;
    void showError(const QString& text) override;
    void close() override;

private:
    MainWindow& window_;
    const WindowLife& life_;
    ToolWindows& windows_;
    std::function<bool(const std::string& found, const std::string& required)> firmwareUpdate_;
    MessageBar* messages_ = nullptr;
};

} // namespace sparvel
