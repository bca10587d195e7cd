#pragma once
// The work origin, without a widget: zero one axis, zero all, set position
// and the board's zero input, each a
// G10 L2 line the interpreter runs (never a direct write), and the work
// origin shown after it. The interpreter's parameters hold the work origin;
// the window shows what it is told through the acts it passes in.

#include "toolpath/command_record.h"
#include "ui/operator_acts/origin_lines.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace sparvel {

class DialogService;
class OperatorRuntime;
class OperatorSession;

class OriginActs {
public:
    // The window's acts an origin change leads to.
    struct Acts {
        // The interpreter belongs to the compile's thread while it works.
        std::function<bool()> compiling;
        std::function<void()> synchronizeInterpreter;
        // The compiled program no longer stands for what would run.
        std::function<void()> mustCompileAgain;
        // The program loaded is compiled again.
        std::function<void()> compile;
        std::function<void()> updateMdi;
        std::function<void()> updatePosition;
        std::function<void()> updateActions;
        // The feed override slider takes the operator's hand, or not.
        std::function<void(bool enabled)> setFeedOverrideEnabled;
        // The machine position from the board's latest record.
        std::function<TNCPosition()> takeControllerPosition;
        // The zero menu of `axis` (zero, zero all, set position).
        std::function<void(int axis)> showAxisMenu;
        // The position dialog on the read-outs, `axis` chosen: the six values
        // the operator entered, nullopt when cancelled.
        std::function<std::optional<std::array<double, 6>>(int axis)> askPosition;
        // The origin into the status bar (`text`; its colour when `red` is
        // given) and the 3D view.
        std::function<void(const std::string& text, std::optional<bool> red,
                           const TNCPosition& origin)>
            showOrigin;
        // The coordinate systems page, when open, shows the offsets again.
        std::function<void()> refreshOffsets;
    };

    OriginActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
               Acts acts);

    // A zero button or a click on a read-out: the axis menu, or the refusal
    // while machine coordinates are shown.
    void zeroButton(int axis);
    // "Zero": the program position of `axis` becomes 0.
    void zero(int axis);
    // "Zero All", after the operator confirmed it.
    void zeroAll();
    // The board's zero input for `axis`: only on a homed axis of an enabled
    // machine; a loaded program is compiled again.
    void externalZero(int axis);
    // "Set position": the program position becomes the values entered.
    void setPosition(int axis);
    // UpdateOriginPos: the interpreter's origin into the session and onto the screen.
    void update();
    // UpdateOriginExecute: the origin a board record brought (system 1..9, 0 as 1).
    void updateFromBoard(const TNCPosition& offset, int32_t coSys);

private:
    OriginInputs inputs();
    // Runs the line in the interpreter and shows the origin it leaves; false
    // when the line was not run (the interpreter busy compiling) or failed.
    bool interpret(const std::string& line);

    OperatorRuntime& rt_;
    OperatorSession& st_;
    DialogService& dialogs_;
    Acts acts_;
};

} // namespace sparvel
