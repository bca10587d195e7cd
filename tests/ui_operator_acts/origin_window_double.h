#pragma once
// The window as an origin change reaches it, for the acts that change or
// show the work origin.

#include "ui/operator_acts/origin_acts.h"
#include "ui_base/session/operator_session.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sparvel::test {

// The window as an origin change reaches it: the calls in order, the
// dialog's answer it gives, the origin it shows.
class OriginWindowDouble final : public OriginWindow {
public:
    explicit OriginWindowDouble(const OperatorSession& session) : session_(session) {}

    bool compiling() const override { return compilingNow; }
    void mustCompileAgain() override { calls.push_back("compile again"); }
    void compile() override { calls.push_back("compile"); }
    void updateMdi() override { calls.push_back("mdi"); }
    void updatePosition() override { calls.push_back("position"); }
    void updateActions() override {
        calls.push_back(session_.Homing ? "actions while homing" : "actions");
    }
    void showAxisMenu(int axis) override { calls.push_back("menu " + std::to_string(axis)); }
    std::optional<std::array<double, 6>> askPosition(int axis) override {
        calls.push_back("ask " + std::to_string(axis));
        return entered;
    }
    void showOrigin(const std::string& text, std::optional<bool> red,
                    const TNCPosition& at) override {
        shownText = text;
        shownRed = red;
        shownAt = at;
    }
    void refreshOffsets() override { calls.push_back("offsets"); }

    bool compilingNow = false;
    std::optional<std::array<double, 6>> entered;
    std::vector<std::string> calls;
    std::string shownText;
    std::optional<bool> shownRed;
    TNCPosition shownAt{};

private:
    const OperatorSession& session_;
};

} // namespace sparvel::test
