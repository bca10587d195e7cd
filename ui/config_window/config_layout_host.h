#pragma once
// The main window's layout that controls of the configuration window change
// at once, before any save: the read-outs' size and the tool bar's place.
// Every call is on the main thread.

namespace sparvel {

class ConfigLayoutHost {
public:
    virtual ~ConfigLayoutHost() = default;

    virtual void SetDROSize(int size) = 0;
    // ToolBar1 onto Panel2 (true) or back onto CoolBar1.
    virtual void setToolBarOnPanel(bool onPanel) = 0;
    // Panel7 sits on Panel2: the tool-bar place cannot change then.
    virtual bool readoutsOnLeftPanel() = 0;
};

} // namespace sparvel
