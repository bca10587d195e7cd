#pragma once
// What the SD page needs of the main window: the state that enables its
// actions, the open program and its compile, and the pages it brings to the
// front. The main window implements it; tests use a double.

#include <string>

class QObject;

namespace sparvel {

class SdPageHost {
public:
    virtual ~SdPageHost() = default;

    // Main-window state that decides whether the card may be used.
    virtual bool Running() = 0;
    virtual bool Homing() = 0;
    virtual bool RunningSD() = 0;
    virtual bool ScannerStatus() = 0;
    virtual bool MachineEnabled() = 0;

    // The open program: its file name and whether the editor holds no line.
    virtual std::string programFileName() = 0;
    virtual bool programEmpty() = 0;
    // The main window's compile of the editor's program (compileEditorProgram);
    // true when it compiled (CompiledOK).
    virtual bool compileProgram() = 0;

    // Brings the "SD Disk" page of the editor area to the front.
    virtual void showSdPage() = 0;
    // Brings the "Work" page of the left page control to the front.
    virtual void showWorkPage() = 0;
    // The 3D view follows the tool.
    virtual void Followtool() = 0;

    // While a copy to or from the card holds the window, the operator's
    // input reaches only the controls this answers true for (Stop): nothing
    // else may start on the board or the card in the middle of a copy.
    virtual bool takesInputDuringCardCopy(QObject* target) {
        (void)target;
        return false;
    }
};

} // namespace sparvel
