#pragma once
// What the interpreter front end and its threads show or ask of the main
// window: the preview's progress bar, the failing line and its column in the
// editor, the red message bar, the tool-change count, the origin shown, the
// warnings of a run that goes on, and the end of a run stopped by an
// interpretation error. The main window implements
// it; tests use a double.

#include "toolpath/command_record.h"
#include "toolpath/model/gcode_lines_host.h"

#include <cstdint>
#include <string_view>

namespace sparvel {

class FrontEndHost {
public:
    virtual ~FrontEndHost() = default;

    // --- main thread only ------------------------------------------------------
    // The preview's progress bar compileProgress, set to the count of executed lines.
    virtual void setProgress(int32_t /*executedLines*/) {}
    // Marks the failing line of the program (0-based row) in the editor.
    virtual void SetErrorLine(int32_t /*row*/) {}
    // Moves the editor's caret to the column of the error.
    virtual void setCaretColumn(int32_t /*column*/) {}
    // The message bar shows `text` on a red background.
    virtual void showErrorMessage(std::string_view /*text*/) {}
    // The main window's ToolChangeCount after a preview.
    virtual void setToolChangeCount(int32_t /*count*/) {}

    // --- any thread ----------------------------------------------------------------
    // MainFrm.CurrentOffset, the origin in force as the board reached it.
    virtual TNCPosition CurrentOffset() const { return {}; }
    // The main window's StartBlockRow (1 = run from the start).
    virtual int32_t StartBlockRow() const { return 0; }
    // Work tree and information box of the toolpath model.
    virtual void AddTool(const TGraphicTool& /*tool*/) {}
    virtual void ClearTree() {}
    virtual void showInformation(std::string_view /*text*/, std::string_view /*caption*/) {}
    // A warning that holds nothing up (a box that returns at once), for what
    // the operator must learn while a run goes on.
    virtual void showNotice(std::string_view /*caption*/, std::string_view /*text*/) {}

    // --- interpreter threads ---------------------------------------------------------
    // A run or an MDI line stopped at an interpretation error: `code` at source
    // row `row` (0-based), `text` in the message language. Called on the
    // interpreter thread before it marks the end of the queue; the main window
    // stops the machine and shows the message on its own thread.
    virtual void interpreterFailed(int32_t /*code*/, int32_t /*row*/, std::string_view /*text*/) {}
};

} // namespace sparvel
