#pragma once
// Settings of "Sparvel.ini" that belong to the program's own windows rather than
// to the configuration store: the pipe-cutting wizard, the 3D scanner, the
// dialogs' last folders, and the main window's layout. Plain values; each window
// binds to its struct and the main settings file reads and writes them.

#include <string>
#include <vector>

namespace sparvel {

// Section "PipeCut": the pipe-cutting wizard's settings page (all numbers with
// three decimals).
struct TPipeCutSettings {
    double YDist = 200;
    double Feed = 500; // key "CutFeed"
    double TPistone = 0;
    double TSfondamento = 0;
    double DiametroTubo = 80;
    double Lunghezzatubo = 1000;
    double DimSupX = 0;
    double DimSupY = 0;
    std::string CMPistoneON = "M3";
    std::string CMPistoneOFF = "M5";
    std::string CMTorciaON = "M90";
    std::string CMTorciaOFF = "M91";
    bool PipeCutUseAAxis = false;
    std::string CMPostTorch;
    bool ReverseOrder = false;
    double Altezzasfondamento = 0;
    double AltezzaTaglio = 0;
    double FeedSF = 500; // key "PlungeFeed"
    bool operator==(const TPipeCutSettings&) const = default;
};

// The 3D scanner's volume and resolution (three decimals each).
struct TScannerSettings {
    double ScanDimX = 50;
    double ScanDimY = 50;
    double ScanDimZ = 15;
    double ScanResX = 0.1;
    double ScanResY = 0.1;
    bool operator==(const TScannerSettings&) const = default;
};

// Program-wide values kept in section "Settings" that no store control holds.
struct TProgramGlobals {
    std::string OpenDialogMainID; // last folder of the main window's open dialog
    std::string SaveDialogMainID; // ... of its save dialog
    std::string SaveDialogScanID; // ... of the scanner's save dialog
    bool DebugButton = false;     // set by hand in the file; never written
    std::string Vant3DFileFolder; // job folder of the outside CAM program
    std::string UpdateServer;     // the update check's server; set by hand, never written
    bool operator==(const TProgramGlobals&) const = default;
};

// The position-display panel.
struct TDROPanelLayout {
    bool Floating = false;
    bool DockLeft = true;
    int Left = 0; // screen position of the panel's client area
    int Top = 0;
    int Width = 100;
    int Height = 100;
    bool operator==(const TDROPanelLayout&) const = default;
};

// One band of the main tool bar. `id` names its section and never changes;
// `Index` is its position in the bar.
struct TToolBarBand {
    int id = 0;
    bool Break = false; // the band starts a new row
    int Width = 0;
    int Index = 0;
    bool operator==(const TToolBarBand&) const = default;
};

// The main window's layout as the window reports it when closing, and as it
// takes it back when first shown.
struct TMainWindowLayout {
    bool Maximized = false;
    bool ShowContouringNodes = false; // view menu "Show contouring nodes"
    bool FollowTool = true;           // view menu "Follow tool"
    int Width = 0;                    // bounds, whatever the window's state
    int Height = 0;
    int Top = 0;
    int Left = 0;
    TDROPanelLayout DROPanel;
    int RightPanelWidth = 243;
    int EditorHeight = 362;
    std::vector<TToolBarBand> bands; // in position order
    bool operator==(const TMainWindowLayout&) const = default;
};

} // namespace sparvel
