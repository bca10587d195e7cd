#pragma once
// The work origin, without a widget: zero one axis, zero all, set position
// and the board's zero input, each a
// G10 L2 line the interpreter runs (never a direct write), and the work
// origin shown after it. The interpreter's parameters hold the work origin;
// the window shows what it is told through its OriginWindow.

#include "toolpath/command_record.h"
#include "ui/operator_acts/origin_lines.h"

#include <array>
#include <optional>
#include <string>

namespace sparvel {

class DialogService;
class OperatorRuntime;
class OperatorSession;

// The window's side of an origin change.
class OriginWindow {
public:
    virtual ~OriginWindow() = default;

    // The interpreter belongs to the compile's thread while it works.
    virtual bool compiling() const = 0;
    // The compiled program no longer stands for what would run.
    virtual void mustCompileAgain() = 0;
    // The program loaded is compiled again.
    virtual void compile() = 0;
    // The active codes shown again.
    virtual void updateMdi() = 0;
    // The read-outs shown again.
    virtual void updatePosition() = 0;
    // Which commands the operator can use now.
    virtual void updateActions() = 0;
    // The zero menu of `axis` (zero, zero all, set position).
    virtual void showAxisMenu(int axis) = 0;
    // The position dialog on the read-outs, `axis` chosen: the six values
    // the operator entered, nullopt when cancelled.
    virtual std::optional<std::array<double, 6>> askPosition(int axis) = 0;
    // The origin into the status bar (`text`; its colour when `red` is
    // given) and the 3D view.
    virtual void showOrigin(const std::string& text, std::optional<bool> red,
                            const TNCPosition& origin) = 0;
    // The coordinate systems page, when open, shows the offsets again.
    virtual void refreshOffsets() = 0;
};

class OriginActs {
public:
    OriginActs(OperatorRuntime& runtime, OperatorSession& session, DialogService& dialogs,
               OriginWindow& window);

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
    // The interpreter's origin into the session and onto the screen.
    void update();
    // The origin a board record brought (system 1..9, 0 as 1).
    void updateFromBoard(const TNCPosition& offset, int32_t coSys);

private:
    // What a line is made from, the machine standing at `machine`.
    OriginInputs inputs(const TNCPosition& machine);
    // Runs the line in the interpreter, which starts from `machine`, and
    // shows the origin it leaves; false when the line was not run (the
    // interpreter busy compiling) or failed.
    bool interpret(const std::string& line, const TNCPosition& machine);

    OperatorRuntime& rt_;
    OperatorSession& st_;
    DialogService& dialogs_;
    OriginWindow& window_;
};

} // namespace sparvel
