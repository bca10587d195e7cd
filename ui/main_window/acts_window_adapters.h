#pragma once
// The window's side of the jog, origin and connection acts: what each act
// asks of the window, answered with the window's widgets and its own acts.
// Unlike the adapters of the other consumers these see the window: they are
// part of it, made before its acts and gone after them.

#include "ui/operator_acts/connection_acts.h"
#include "ui/operator_acts/jog_acts.h"
#include "ui/operator_acts/origin_acts.h"

namespace sparvel {

class MainWindow;

class JogWindowAdapter final : public JogWindow {
public:
    explicit JogWindowAdapter(MainWindow& window) : window_(window) {}

    void setFeedOverrideEnabled(bool enabled) override;
    void showJogging(bool jogging) override;
    void releasePad() override;
    void rememberDistance() override;
    void refuseDistance(const QString& message) override;
    void showVelocityMode() override;

private:
    MainWindow& window_;
};

class OriginWindowAdapter final : public OriginWindow {
public:
    explicit OriginWindowAdapter(MainWindow& window) : window_(window) {}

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
};

class ConnectionWindowAdapter final : public ConnectionWindow {
public:
    explicit ConnectionWindowAdapter(MainWindow& window) : window_(window) {}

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
};

} // namespace sparvel
