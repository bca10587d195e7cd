#pragma once
// Every value of the machine and program configuration, as one value type. The
// store publishes it as an immutable snapshot that any thread may read; each
// member is named after the control or field that holds it in the window,
// but for the few that ARCHITECTURE.md's glossary gives a role name.
// Members start at the factory defaults of a fresh install.

#include "config_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

// A colour r + 256 g + 65536 b.
using TColor = int32_t;
constexpr TColor RGBToInt(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The check boxes of the custom tool-bar buttons window kept in the machine profile.
struct TCustomButtonOptions {
    std::array<bool, 8> DisableAux{}; // DisableAux1 .. DisableAux8
    bool DisableM7 = false;
    bool DisableM8 = false;
    bool DisableM4 = false;
    bool DisableM3 = false;
    std::array<bool, 8> AuxDisRun{};    // Aux1DisRun .. Aux8DisRun
    std::array<bool, 4> DisableMacro{}; // DisableMacroA .. DisableMacroD
    bool chAskBeforeMacroButton = true;

    bool operator==(const TCustomButtonOptions&) const = default;
};

// A key of the machine profile whose value the board cannot take, refused at
// load: `standIn`, its factory value, took its place in the settings.
struct RefusedProfileKey {
    std::string key;
    double standIn = 0;

    bool operator==(const RefusedProfileKey&) const = default;
};

// The axis records of a profile that has no keys yet.
std::array<TAxis, kAxisCount + 1> factoryAxes();

struct ConfigSnapshot {
    // Program, page "General"
    int language = 0;
    bool WarnOffLimits = false;
    double GridStep = 10;
    double GridZPos = 0;
    std::string DefFileExt = "dnc";
    std::string ConfPass;
    bool OverrideWheel = false;
    bool CheckForUpdates = true;
    bool poHideTool = false;
    double TipSize = 8;
    int InitialView = 1;
    bool ReducedGraphic = false;
    int ReductionValue = 0;
    bool ShowCounterMessage = false;

    // Program, page "G-Code"
    double InitialFeedRate = 0;
    double InitialSpindleSpeed = 0;
    double RadiusTolerance = 0.005;
    bool CheckFeedRate = true;
    bool ForceHomeEstop = true;
    bool cbChangedByOther = false;

    // Program, page "OEM"
    bool HideWorkJogMdi = false;
    bool HideGcodeEditor = false;
    bool DisableZeroButtons = false;
    bool DisableOperations = false;
    bool DisableSetup = false;
    bool HideFeedOverride = false;
    bool HideSpindleOvr = false;
    bool HomeBeforeWork = false;

    // Colours: the swatches of tool colour slots 1..8, then the program colours
    TColor clTool1 = RGBToInt(255, 255, 0);
    TColor clTool2 = RGBToInt(0, 0, 255);
    TColor ClTool3 = RGBToInt(0, 128, 0);
    TColor ClTool4 = RGBToInt(255, 100, 0);
    TColor ClTool5 = RGBToInt(255, 128, 192);
    TColor ClTool6 = RGBToInt(128, 128, 192);
    TColor ClTool7 = RGBToInt(125, 255, 0);
    TColor clTool8 = RGBToInt(128, 0, 0);
    TColor clBackg = RGBToInt(0, 0, 0);
    TColor clRapid = RGBToInt(255, 255, 255);
    TColor clGrid = RGBToInt(0, 64, 0);
    TColor clTool = RGBToInt(128, 128, 128);
    TColor clToolTip = RGBToInt(255, 255, 0);
    TColor clScanPoints = RGBToInt(255, 255, 255);
    TColor clDROPanel = RGBToInt(192, 192, 192);
    bool ShowFSScene = false;

    // Machine profiles: the names in file order and the selected profile
    std::vector<std::string> machineNames;
    std::string CurrentMachine{DefaultMachine};

    // Axes, tab "Machine"
    int AxisNumber = 1; // number of axes = index + 2
    double Contouring = 25;
    double HmVelDiv = 10;
    double HomeDecDist = 1;
    bool EnableBacklash = false;
    // Axes, tab "Velocity options"
    bool EnableArcVelOpt = false;
    double MaxArcRadius = 5;
    double MinArcVel = 300;
    // Rotary axes, tab "Rotational Axis"
    double AAxisOriginX = 0, AAxisOriginY = 0, AAxisOriginZ = 0;
    double BAxisOriginX = 0, BAxisOriginY = 0, BAxisOriginZ = 0;
    double CAxisOriginX = 0, CAxisOriginY = 0, CAxisOriginZ = 0;
    int AAxisAlong = 0, BAxisAlong = 1, CAxisAlong = 2;  // "Parallel to": 0 X, 1 Y, 2 Z
    // "Invert rotation"
    bool invertRotationA = false, invertRotationB = false, invertRotationC = false;
    bool DisableRotationA = false, DisableRotationB = false, DisableRotationC = false;
    bool AisRTCP = false, BisRTCP = false, CisRTCP = false;
    bool HomeBWithAll = false;

    // Tool change
    int toolChangeMode = 0; // 0 none, 1 manual, 2 automatic
    // An M6 carries out a change sequence (manual or automatic).
    bool changesTools() const { return toolChangeMode == 1 || toolChangeMode == 2; }
    double SensorHeight = 0;
    double SensorWidth = 30;
    double SensorCoordX = 0;
    double SensorCoordY = 0;
    int SensorShape = 0;
    bool DisableToolMeasurement = false;
    bool EnableCarriage = false;
    int ZZeroType = 0;
    double SpindleStartTime = 3;
    double ToolMeasureSpeed = 100;
    double TCXCoord = 0, TCYCoord = 0, TCZCoord = 0;
    int ManualTCOutput = 0;
    int SpindleWaitInput = 0;
    bool SpindleWaitInactive = false;
    bool rememberTool = false;
    bool EnableModbus = false;

    // Digitizer
    double ProbeTipRadius = 1;
    double ApproachVelocity = 20;
    double DetachVelocity = 20;
    int ScanAccelOvr = 10; // shown as ten times its value in %
    int ScanAxis = 0;

    // Jog
    double JS1 = 500, JS2 = 750, JS3 = 1000, JS4 = 1500, JS5 = 2000; // mm/min
    double JD1 = 0.1, JD2 = 0.5, JD3 = 1, JD4 = 10, JD5 = 100;       // mm
    double MaxJogDist = 100;
    bool cbENAPCKeyJog = false;

    // Inputs and outputs
    int controlFilterStep = 8, homeFilterStep = 8, userFilterStep = 12;
    bool UseADFOverride = false;
    int EStopIT = 0, LIMITIT = 0, PauseIT = 0, ProbeIT = 0; // 0 "NO", 1 "NC"
    int HomeXIT = 0, HomeYIT = 0, HomeZIT = 0, HomeAIT = 0, HomeBIT = 0, HomeCIT = 0;
    bool HomeXLim = true, HomeYLim = true, HomeZLim = true;
    bool HomeALim = false, HomeBLim = false, HomeCLim = false;
    // The output choice controls CBOut0 .. CBOut7, CBOutAccel, CBOut9 .. CBOut12:
    // item index, 0 "None", k + 1 output k.
    std::array<int, kOutputFunctions> OutBitsCombo = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0};
    double SpindleSpeedMax = 8000;
    int cbAtSpeedInput = 0, cbZeroSpeedInput = 0;
    int cbOrientSpindleOut = 0, cbOrientSpindleInput = 0;
    int cbDoorSecurity = 0, cbStartInput = 0;
    bool EmulateF3F5Start = false;
    double THCZMaxVel = 10;
    int THCAccel = 50;
    bool EnableTHC = false;

    // Keypad
    bool EnableKeypadStart = false;
    bool EnableKeypadZero = false;
    bool EnableKeypadF1 = false;
    bool EnableKeypadF2 = false;
    std::string F3FileName, F4Filename, F5Filename, F6Filename;
    bool F3Aux1 = false, F3Aux2 = false, F3Aux3 = false, F3Aux4 = false;
    bool F4Aux1 = false, F4Aux2 = false, F4Aux3 = false, F4Aux4 = false;
    bool F5Aux1 = false, F5Aux2 = false, F5Aux3 = false, F5Aux4 = false;
    bool F6Aux1 = false, F6Aux2 = false, F6Aux3 = false, F6Aux4 = false;

    bool StoreOnFlash = false;

    // Fields of the configuration object
    uint8_t CtrlInOpt = 0;                                  // derived
    uint8_t HomeOpt = 0;                                    // derived
    uint8_t HomeLImOpt = 0;                                 // derived
    std::array<TAxis, kAxisCount + 1> Axis = factoryAxes(); // X, Y, Z, A, B, C; 6 unused
    std::array<int32_t, kOutputFunctions> OutputBits = {0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1};
    int32_t AccelOutputBit = -1;
    std::array<TToolEntry, kToolTableSize> ToolLibrary{};
    int32_t AAxisRotation = 1, BAxisRotation = 1, CAxisRotation = 1; // -1 when inverted
    int32_t HomeFilterValue = 32, CtrlFilterValue = 32, UserFilterValue = 48;

    // Values the machine profile keeps for program-wide variables
    int32_t LastActiveTool = 0; // "CurrentTool"
    uint8_t HomeDelayValue = 200;
    int32_t MacroButA = 0, MacroButB = 0, MacroButC = 0, MacroButD = 0;
    int32_t MacroSel1 = 0, MacroSel2 = 0;
    int32_t Carriage = 0;
    std::array<double, 5> IniJogDistValues{};
    int32_t DROFontSize = 20;      // the "DRO size" track bar edits it directly
    bool ToolBarLeftPanel = false; // and the "Tool bar on panel" box this one
    TCustomButtonOptions customButtons;
    // The keys of the profile last read that were refused, in the order found.
    std::vector<RefusedProfileKey> refusedProfileKeys;

    int numberOfAxes() const { return AxisNumber + 2; }
    // Output number 0..7 of output function i, -1 for none, as the choice shows it.
    int32_t outputOf(int function) const { return OutBitsCombo[function] - 1; }
    int accelOutputChoice() const { return OutBitsCombo[8]; }
    bool operator==(const ConfigSnapshot&) const = default;

    TToolEntry GetToolByID(int32_t index) const;
    TColor GetLineColor(int32_t tool) const;

    // The members of a family, in order, for loops.
    static constexpr std::array<TColor ConfigSnapshot::*, 8> toolColours() {
        return {&ConfigSnapshot::clTool1, &ConfigSnapshot::clTool2, &ConfigSnapshot::ClTool3,
                &ConfigSnapshot::ClTool4, &ConfigSnapshot::ClTool5, &ConfigSnapshot::ClTool6,
                &ConfigSnapshot::ClTool7, &ConfigSnapshot::clTool8};
    }
    static constexpr std::array<int ConfigSnapshot::*, kAxisCount> homeContactTypes() {
        return {&ConfigSnapshot::HomeXIT, &ConfigSnapshot::HomeYIT, &ConfigSnapshot::HomeZIT,
                &ConfigSnapshot::HomeAIT, &ConfigSnapshot::HomeBIT, &ConfigSnapshot::HomeCIT};
    }
    static constexpr std::array<bool ConfigSnapshot::*, kAxisCount> homeIsLimit() {
        return {&ConfigSnapshot::HomeXLim, &ConfigSnapshot::HomeYLim, &ConfigSnapshot::HomeZLim,
                &ConfigSnapshot::HomeALim, &ConfigSnapshot::HomeBLim, &ConfigSnapshot::HomeCLim};
    }
    static constexpr std::array<double ConfigSnapshot::*, 5> jogSpeeds() {
        return {&ConfigSnapshot::JS1, &ConfigSnapshot::JS2, &ConfigSnapshot::JS3,
                &ConfigSnapshot::JS4, &ConfigSnapshot::JS5};
    }
    static constexpr std::array<double ConfigSnapshot::*, 5> jogDistances() {
        return {&ConfigSnapshot::JD1, &ConfigSnapshot::JD2, &ConfigSnapshot::JD3,
                &ConfigSnapshot::JD4, &ConfigSnapshot::JD5};
    }
};

// Derived values, each computed from the controls it depends on.
// CtrlInOpt, HomeOpt and HomeLImOpt from the contact types and "Is limit" boxes.
void GetInOptions(ConfigSnapshot& s);
// OutputBits and AccelOutputBit into the output choices, and back.
void SetupOutputBits(ConfigSnapshot& s);
void GetOutputBits(ConfigSnapshot& s);
// The three filter choices into HomeFilterValue, CtrlFilterValue, UserFilterValue
// (index x 4 ms), and back (value div 4).
void SetFilterValues(ConfigSnapshot& s);
void GetFilterValues(ConfigSnapshot& s);
// The "Invert rotation" boxes from AAxisRotation, BAxisRotation, CAxisRotation.
void SetRotationBoxes(ConfigSnapshot& s);
// A click on an "Invert rotation" box (axis 0 A, 1 B, 2 C).
void SetRotationInverted(ConfigSnapshot& s, int rotaryAxis, bool inverted);
// Everything that is derived from the controls after a load: input options, the
// output choices, the filter choices and the rotation boxes.
void deriveAfterLoad(ConfigSnapshot& s);

// An analog input reading (10 bits) as the window shows it: "2.50V".
std::string analogInputText(int32_t raw);

} // namespace sparvel
