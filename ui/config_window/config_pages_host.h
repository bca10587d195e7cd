#pragma once
// What the machine-profile, macro, tool-library and coordinate-system pages
// need of the main window and the interpreter. The main window implements it;
// every call is on the GUI thread.

#include "ui/config_window/macro_check.h"
#include "ui/config_window/tool_grid_rules.h"

#include <QString>

#include <optional>

namespace sparvel {

class ConfigPagesHost : public MacroLineCheck {
public:
    // --- the interpreter
    // GetOriginIndex: the active coordinate system, 1 for G54 .. 9 for G59.3.
    virtual int GetOriginIndex() = 0;
    // The work offsets as the interpreter's parameters hold them now.
    virtual WorkOffsets workOffsets() = 0;
    // GET_ACTIVE_TOOL, the tool change mode aside (the page reads it itself).
    virtual int32_t activeTool() = 0;

    // --- the machine, for the tool actions: connected, board idle, X Y Z
    // homed, machine enabled (the rest of ToolActionState is filled here).
    virtual ToolActionState machineReadiness() = 0;

    // --- the main window
    // "Load Tool" and "Measure Tool" show the MDI page first.
    virtual void showMdiPage() = 0;
    // ChangeTool: the line through the main window's MDI line.
    virtual void runMdiLine(const std::string& line) = 0;
    // The tool measuring window, modally: "Tool macro in progress" with
    // MeasuringTool false, or "Measuring tool" with MeasuringTool true and
    // MeasureToolStep 0; its timer started.
    virtual void showToolMeasuring(bool measuring) = 0;
    // "Manually loaded": SET_CURRENT_TOOL, ActiveTool and ApplyToolOffset.
    virtual void manualToolLoaded(int32_t tool) = 0;
    virtual void showProgramCaption() = 0;
    // LogSaveToolMacro.
    virtual void LogSaveToolMacro(int32_t tool) = 0;
    // "Customize toolbar": the custom buttons window, modally.
    virtual void showCustomButtons() = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt) = 0;
};

} // namespace sparvel
