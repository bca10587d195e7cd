#pragma once
// What the configuration window needs of the main window and the program's
// objects. The main window implements it; every call is on the main thread.
// Calls that apply settings read them from the configuration store, which holds
// the saved values by then.

#include "config/configuration_store.h"
#include "config/settings/recent_files.h"

#include <cstdint>
#include <string>

namespace sparvel {

class ConfigWindowHost {
public:
    virtual ~ConfigWindowHost() = default;

    // --- the program's objects
    // The tool active now: the profile's "CurrentTool".
    virtual int32_t activeTool() = 0;
    // The recent-files list written with the settings; may be null.
    virtual TMRUList* recentFiles() = 0;
    // The interpreter's parameters, for the offsets.
    virtual InterpreterParameters& interpreterParameters() = 0;
    // The saved settings into the copies the program-wide state keeps of them
    // (and the interpreter's arc tolerance), before anything reads them again.
    virtual void fillSettingCopies() = 0;
    // rs274InitInterpreter: the interpreter takes the saved settings and tools.
    virtual void rs274InitInterpreter() = 0;
    // The interpreter's message language (0 Italian, 1 English, 2 German).
    virtual void SetLanguage(int language) = 0;

    // --- the main window, in the order a save applies them
    virtual void SetToolTreeColors() = 0;
    virtual void setDefaultFileExt(const std::string& extension) = 0;
    virtual void UpdateOriginPos() = 0;
    virtual void SetupGrid() = 0;
    virtual void FillHomeMenu() = 0;
    // AAxisVisible, BAxisVisible, CAxisVisible, ZAxisVisible.
    virtual void applyAxisVisibility() = 0;
    virtual void InitDistCombo() = 0;
    // The work/jog/MDI pages, the editor, the override panels, then
    // ApplyToolOptions, ApplyScanColor, ApplyDROPanelColor and the rotary axes of
    // the scene (SetAAxis, SetBAxis, SetCAxis).
    virtual void applyPanelOptions() = 0;
    // After the window closed: tbTHC visible with EnableTHC, CompiledOK := false,
    // ScaleOrigin, TBFOV enabled unless UseADFOverride.
    virtual void afterConfigClosed() = 0;

    // --- controls of the window that act on the main window at once
    virtual void SetDROSize(int size) = 0;
    // ToolBar1 onto Panel2 (true) or back onto CoolBar1.
    virtual void setToolBarOnPanel(bool onPanel) = 0;
    // Panel7 sits on Panel2: the tool-bar place cannot change then.
    virtual bool positionPanelOnPanel2() = 0;

    // --- the language switch: texts the main window builds in code
    // SetupCoordRadioBox, the drilling wizards' mode lists, the home menu.
    virtual void retranslateCodeTexts() = 0;
    virtual void clearMessageBar() = 0;
    virtual void SetProgramCaption() = 0;

    // --- the CAM job folder
    virtual std::string Vant3DFileFolder() = 0;
    // Starts the exchange with the folder of the settings (once, at creation).
    virtual void InitVant3DJob() = 0;
    virtual void ChangeVant3DJobFolder(const std::string& folder) = 0;
    virtual void DisableVant3DJob() = 0;
    // The user-variable grid editor, modally ("Parameters Editor").
    virtual void showUserVariables() = 0;

    // Ends the program (after the board's USB product id was rewritten).
    virtual void closeProgram() = 0;
};

} // namespace sparvel
