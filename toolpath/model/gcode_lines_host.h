#pragma once
// What the toolpath model reads of the program around it and the few things it
// tells it: the interpreter mode, the main window's positions and start row,
// the configuration, the program-wide flags it raises, the work tree and the
// feed warning. The program binds these to its objects; tests fill them by hand.

#include "config/config_snapshot.h"
#include "interpreter/interpreter_mode.h"
#include "toolpath/command_record.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace sparvel {

class TGraphicTool;

class GCodeLinesHost {
public:
    virtual ~GCodeLinesHost() = default;
    virtual TInterpreterMode interpreterMode() const = 0;             // _interpreter_mode
    virtual std::shared_ptr<const ConfigSnapshot> config() const = 0; // ConfigWindow
    virtual bool saveToSDFile() const { return false; }               // SaveToSDFile
    virtual int32_t StartBlockRow() const { return 0; }               // MainFrm.StartBlockRow
    virtual TNCPosition ControllerPosition() const { return {}; }     // machine position, mm
    virtual TNCPosition CurrentOffset() const { return {}; }          // MainFrm.CurrentOffset
    virtual double toolOffsetValue() const { return 0; }              // ToolOffsetValue, mm
    virtual double activeFeed() const { return 0; }                   // MachineSettings[1]
    virtual void setToolChangeFlag() {}                               // ToolChangeFlag := True
    // The main window's work tree.
    virtual void AddTool(const TGraphicTool& /*tool*/) {}
    virtual void ClearTree() {}
    // An information box on the main window; both texts already translated.
    virtual void showInformation(std::string_view /*text*/, std::string_view /*caption*/) {}
};

} // namespace sparvel
