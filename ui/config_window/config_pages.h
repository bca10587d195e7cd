#pragma once
// The configuration window's pages for machine profiles, macros, the tool
// library, the coordinate systems and the axis velocity profile, plugged into
// ConfigWindow through its seams. installConfigPages() builds them once, right
// after ConfigWindow; the window owns them from then on.

#include "ui/config_window/config_pages_host.h"

#include <QObject>

namespace sparvel {

class CarriageMacros;
class CoordSysPage;
class DialogService;
class ConfigWindow;
class MachinePage;
class MacrosPage;
class TAxisProfile;
class CustomButtonsWindow;
class ConfigurationStore;
class ToolChangeMacros;
class ToolLibraryPage;

class ConfigPages final : public QObject {
    Q_OBJECT
public:
    ConfigPages(ConfigWindow& window, ConfigurationStore& config, DialogService& dialogs, ConfigPagesHost& host,
                CustomButtonsWindow* customButtons);

    // After a zero or a set position: the offsets grid shows the
    // interpreter's offsets again.
    void refreshOffsets();
    // A tool length measured on the interpreter's thread; safe from any thread.
    void toolLengthChanged(int32_t slot, double length);

    CoordSysPage* coordSys = nullptr;
    ToolLibraryPage* toolLibrary = nullptr;
    MachinePage* machine = nullptr;
    MacrosPage* macros = nullptr;
    ToolChangeMacros* toolChange = nullptr;
    CarriageMacros* carriage = nullptr;
    TAxisProfile* velocity = nullptr;
    int CurrAxisProf = 0;

private:
    // Show, and Cancel: every page from the store again.
    void reload();
    // The close query: unsaved macros, and grids that cannot be taken.
    bool closeQuery(bool ok);
    // The values only these pages hold, into the window's settings (Save and
    // "New" machine).
    void store(ConfigSnapshot& s);
    void initVelocity(const ConfigSnapshot& s);
    void changeAxis(int axis);
    void retranslate();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ConfigWindow& window_;
    ConfigurationStore& config_;
    DialogService& dialogs_;
    ConfigPagesHost& host_;
    CustomButtonsWindow* customButtons_;
    // Velocity and acceleration edited on axes the editor has left, until Save.
    std::array<std::optional<std::pair<double, double>>, 6> pendingProfiles_{};
    bool reloading_ = false;
};

// Builds the pages and plugs them into the window. Call once after creating
// ConfigWindow; the returned object is a child of the window. `customButtons`, the
// custom buttons window created at start-up, keeps its flags and macro
// numbers with the window's settings (may be null).
ConfigPages* installConfigPages(ConfigWindow& window, ConfigurationStore& config, DialogService& dialogs,
                                 ConfigPagesHost& host, CustomButtonsWindow* customButtons = nullptr);

} // namespace sparvel
