#pragma once
// The main window's views of the settings, shown again after a save, at the
// window's creation and on a language switch. Every call is on the main
// thread and reads the configuration store, which holds the saved values by
// then.

#include <string>

namespace sparvel {

class ConfigViewsHost {
public:
    virtual ~ConfigViewsHost() = default;

    // --- in the order a save applies them
    virtual void SetToolTreeColors() = 0;
    virtual void setDefaultFileExt(const std::string& extension) = 0;
    virtual void UpdateOriginPos() = 0;
    virtual void SetupGrid() = 0;
    virtual void fillHomeMenu() = 0;
    // AAxisVisible, BAxisVisible, CAxisVisible, ZAxisVisible.
    virtual void applyAxisVisibility() = 0;
    virtual void InitDistCombo() = 0;
    // The work/jog/MDI pages, the editor, the override panels, then
    // ApplyToolOptions, ApplyScanColor, ApplyDROPanelColor and the rotary axes of
    // the scene (SetAAxis, SetBAxis, SetCAxis).
    virtual void applyPanelOptions() = 0;

    // --- the language switch: texts the main window builds in code
    // SetupCoordRadioBox, the drilling wizards' mode lists, the home menu.
    virtual void retranslateCodeTexts() = 0;
    virtual void clearMessageBar() = 0;
    virtual void showProgramCaption() = 0;
};

} // namespace sparvel
