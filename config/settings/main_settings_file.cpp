/*
 * Reads and writes the program's main ini file: CheckINI picks the machine profile and marks the
 * session open, ReadINI loads every key into one configuration-store edit plus the structs
 * pipeCut, scanner and globals, and the write methods put the values back in batches.
 * SettingsReader wraps the ini readers so every key passes through its field's load. The machine
 * profile file is read alongside, and its read outcome is kept in machinesRefused_ so the exit
 * writes can leave a refused file alone. Finalize clears the session flag that CheckINI set.
 */
#include "main_settings_file.h"

#include "config/machine_profile.h"
#include "config/setting_fields.h"
#include "config/settings/file_name_text.h"
#include "platform/numbers.h"

#include <cstdint>
#include <exception>

namespace sparvel {

namespace {

// Every key in this file lives in the same section, so S is passed to each read and write.
constexpr const char* S = kSettingsSection;

// The scanner's fields all have three decimals.
constexpr NumberField kScannerNumber{3, 0, 0};

// Thin reader over the ini file: each helper supplies the section and routes the raw value through
// the matching field.
class SettingsReader {
public:
    explicit SettingsReader(const IniFile& ini) : ini_(ini) {}
    bool flag(const char* key, bool fallback) const { return ini_.ReadBool(S, key, fallback); }
    std::string text(const char* key, const char* fallback = "") const {
        return ini_.ReadString(S, key, fallback);
    }
    double number(const char* key, NumberField field, double fallback) const {
        return field.load(ini_.ReadFloat(S, key, fallback));
    }
    // For keys stored as whole numbers but held as doubles, such as TipSize: read as an integer,
    // then loaded through the number field.
    double integerNumber(const char* key, NumberField field, int64_t fallback) const {
        return field.load(static_cast<double>(ini_.ReadInteger(S, key, fallback)));
    }
    // Builds the field again from its count and this call's fallback, so fields of one kind can
    // serve keys with different defaults, as InitialView does with 1.
    int choice(const char* key, ChoiceField field, int fallback) const {
        return ChoiceField{field.count, fallback}.load(ini_.ReadInteger(S, key, fallback));
    }
    // A stored value outside the 32-bit range gives the fallback rather than a truncated number:
    // 3000000000 yields `fallback`, while -5 yields -5.
    int32_t int32(const char* key, int32_t fallback) const {
        int64_t v = ini_.ReadInteger(S, key, fallback);
        return (v >= INT32_MIN && v <= INT32_MAX) ? static_cast<int32_t>(v) : fallback;
    }

private:
    const IniFile& ini_;
};

// The rotation sense of a rotary axis is +1 or -1: a hand-edited 0 would stop
// the axis turning in the preview and on the board, and 5 would scale it.
int32_t rotationSense(int64_t stored) {
    // Only the sign counts: 0 and 5 become 1, and -3 becomes -1.
    return stored < 0 ? -1 : 1;
}

} // namespace

RegistryUnit::RegistryUnit(std::string programPath, ConfigurationStore& config)
    : programPath_(std::move(programPath)), config_(config),
      // It holds the operator password in clear.
      programIni_(programPath_ + kMainSettingsFileName, IniFile::kLargestFile, FileReaders::OwnerOnly) {
    // Until ReadINI opens the profile file, profilesUnread reports false.
    machinesRefused_.outcome = RegularFileRead::Outcome::Read;
}

void RegistryUnit::CheckINI() {
    SelectMachine();
    // A settings file that is there and refused is said and left alone, and
    // the program goes on with the defaults. A folder by its name, though, can
    // never hold the settings: the write is tried, and its failure stops the
    // start as for a program folder that cannot be written.
    std::error_code ec;
    // The error_code overload keeps is_directory from throwing; if the status cannot be read it
    // answers false and only Unread decides.
    if (!programIni_.Unread() || std::filesystem::is_directory(programIni_.FileName(), ec))
        programIni_.WriteBool(S, "SessionFlag", true);
}

std::string RegistryUnit::profilesRefusal() const {
    return readRefusalText(machinesRefused_, config_.machinesFile());
}

std::vector<std::string> RegistryUnit::readRefusals() const {
    std::vector<std::string> refusals;
    // Each text is copied into the loop variable so a non-empty one can be moved into the result;
    // the settings file comes first, then the profiles.
    for (std::string refusal : {settingsRefusal(), profilesRefusal()})
        if (!refusal.empty())
            refusals.push_back(std::move(refusal));
    return refusals;
}

void RegistryUnit::SelectMachine() {
    // The edit publishes only the name; read later passes s.CurrentMachine to ruReadMachineData to
    // pick the profile.
    std::string machine = programIni_.ReadString(S, "Machine", std::string(DefaultMachine));
    config_.edit([&](ConfigSnapshot& s) { s.CurrentMachine = machine; });
}

void RegistryUnit::readSettingsKeys(ConfigSnapshot& s) {
    using namespace fields;
    // Fills the snapshot being edited; values the store does not hold go to globals. The fallbacks
    // here are the fresh-install defaults.
    SettingsReader r(programIni_);
    s.language = r.choice("Language", Language, 0);
    s.ConfPass = r.text("Password");
    // A missing key gives 1, so the axis keeps its normal sense.
    s.AAxisRotation = rotationSense(r.int32("AAxisRotation", 1));
    s.BAxisRotation = rotationSense(r.int32("BAxisRotation", 1));
    s.CAxisRotation = rotationSense(r.int32("CAxisRotation", 1));
    s.OverrideWheel = r.flag("OverrideWheel", false);
    s.WarnOffLimits = r.flag("UseSoftLimits", false);
    s.cbENAPCKeyJog = r.flag("EnablePCKeyboardJog", false);
    s.InitialFeedRate = r.number("DefaultFeedRate", InitialFeedRate, 0);
    s.InitialSpindleSpeed = r.number("DefaultSpindleSpeed", InitialSpindleSpeed, 0);
    s.CheckForUpdates = r.flag("CheckForUpdates", true);
    s.HideWorkJogMdi = r.flag("HideWorkJogMdi", false);
    s.HideGcodeEditor = r.flag("HideGCodeEditor", false);
    s.DisableZeroButtons = r.flag("DisableZeroButtons", false);
    s.DisableOperations = r.flag("DisableOperations", false);
    s.DisableSetup = r.flag("DisableSetup", false);
    s.HideFeedOverride = r.flag("HideFeedOverride", false);
    s.poHideTool = r.flag("HideTool", false);
    s.TipSize = r.integerNumber("TipSize", TipSize, 8);
    s.HideSpindleOvr = r.flag("HideSpindleOvr", false);
    s.InitialView = r.choice("InitialView", InitialView, 1);
    s.GridZPos = r.number("GridZPosition", GridZPos, 0);
    s.HomeBeforeWork = r.flag("HomeBeforeWork", false);
    s.ReducedGraphic = r.flag("ReducedGraphic", false);
    s.ReductionValue = r.choice("ReductionValue", ReductionValue, 0);
    s.cbChangedByOther = r.flag("FileChangeCheck", false);
    // The dialog folders go through fileNameFromStored, matching storedFileName on the write side,
    // so a name that is not UTF-8 comes back byte for byte; SaveDialogScan is plain text both
    // ways.
    globals.OpenDialogMainID = fileNameFromStored(r.text("OpenDialogMain"));
    globals.SaveDialogMainID = fileNameFromStored(r.text("SaveDialogMain"));
    globals.SaveDialogScanID = r.text("SaveDialogScan");
    s.DROFontSize = r.int32("DROSize", 20);
    s.ToolBarLeftPanel = r.flag("ToolBarOnPanel", false);
    s.ShowCounterMessage = r.flag("ShowCounterMessage", false);
    s.ShowFSScene = r.flag("ShowFSScene", false);
    globals.DebugButton = r.flag("DebugButton", false);
    globals.Vant3DFileFolder = r.text("Vant3DJobFolder");
    globals.UpdateServer = r.text("UpdateServer");
    s.RadiusTolerance = r.number("RadiusTolerance", RadiusTolerance, 0.005);
    // Mirrored into the atomic so RadiusTolerance_MM can be answered without taking a store
    // snapshot.
    radiusToleranceMm_ = s.RadiusTolerance;
    s.CheckFeedRate = r.flag("CheckFeedRate", true);
    s.EnableTHC = r.flag("EnableTHC", false);
    s.ForceHomeEstop = r.flag("ForceHomeESTOP", true);
}

void RegistryUnit::readScannerSettings() {
    SettingsReader r(programIni_);
    // The area defaults to 50 x 50 x 15 and the resolution to 0.1, each through the three-decimal
    // field.
    scanner.ScanDimX = r.number("ScanDimX", kScannerNumber, 50);
    scanner.ScanDimY = r.number("ScanDimY", kScannerNumber, 50);
    scanner.ScanDimZ = r.number("ScanDimZ", kScannerNumber, 15);
    scanner.ScanResX = r.number("ScanResX", kScannerNumber, 0.1);
    scanner.ScanResY = r.number("ScanResY", kScannerNumber, 0.1);
}

// The start-up read: everything, including the values ReloadINI keeps as they are held.
void RegistryUnit::ReadINI() {
    read(true);
}

void RegistryUnit::read(bool heldInUseToo) {
    // The profile file is opened on each read, so the refusal found now replaces the one from the
    // last read.
    IniFile machines(config_.machinesFile());
    machinesRefused_ = machines.ReadFailure();
    config_.edit([&](ConfigSnapshot& s) {
        readSettingsKeys(s);
        if (heldInUseToo) {
            ruReadPipeCutData(programIni_, pipeCut);
            readScannerSettings();
        }
        // Runs after readSettingsKeys and uses the CurrentMachine the snapshot already holds from
        // SelectMachine.
        ruReadMachineData(machines, s.CurrentMachine, s);
        ruReadColors(programIni_, s);
        s.GridStep = fields::GridStep.load(programIni_.ReadFloat(S, "GridStep", 10));
        s.DefFileExt = programIni_.ReadString(S, "Extension", "dnc");
    });
}

void RegistryUnit::ReloadINI() {
    // The whole globals struct is copied, but only the three dialog folders are put back; the
    // other globals fields take the file's values.
    const TProgramGlobals inUse = globals;
    read(false);
    globals.OpenDialogMainID = inUse.OpenDialogMainID;
    globals.SaveDialogMainID = inUse.SaveDialogMainID;
    globals.SaveDialogScanID = inUse.SaveDialogScanID;
}

void RegistryUnit::ReadMRU(TMRUList& mru) const {
    mru.GetFromIniFile(programIni_);
}

// Counterpart of readSettingsKeys: DROSize and ToolBarOnPanel are left to WriteDROToolBar and
// Machine to writeSettingsFile, while GridStep and Extension, read in read, are written here.
void RegistryUnit::writeSettingsKeys(const ConfigSnapshot& s) {
    IniFile& w = programIni_;
    w.WriteBool(S, "OverrideWheel", s.OverrideWheel);
    w.WriteInteger(S, "Language", s.language);
    w.WriteFloat(S, "GridStep", s.GridStep);
    w.WriteString(S, "Extension", s.DefFileExt);
    w.WriteString(S, "Password", s.ConfPass);
    w.WriteInteger(S, "AAxisRotation", s.AAxisRotation);
    w.WriteInteger(S, "BAxisRotation", s.BAxisRotation);
    w.WriteInteger(S, "CAxisRotation", s.CAxisRotation);
    w.WriteBool(S, "UseSoftLimits", s.WarnOffLimits);
    w.WriteBool(S, "EnablePCKeyboardJog", s.cbENAPCKeyJog);
    w.WriteFloat(S, "DefaultFeedRate", s.InitialFeedRate);
    w.WriteFloat(S, "DefaultSpindleSpeed", s.InitialSpindleSpeed);
    w.WriteBool(S, "CheckForUpdates", s.CheckForUpdates);
    w.WriteBool(S, "HideWorkJogMdi", s.HideWorkJogMdi);
    w.WriteBool(S, "HideGcodeEditor", s.HideGcodeEditor);
    w.WriteBool(S, "DisableZeroButtons", s.DisableZeroButtons);
    w.WriteBool(S, "DisableOperations", s.DisableOperations);
    w.WriteBool(S, "DisableSetup", s.DisableSetup);
    w.WriteBool(S, "HideFeedOverride", s.HideFeedOverride);
    w.WriteBool(S, "HideTool", s.poHideTool);
    // TipSize is read with integerNumber, so it goes back as a whole number.
    w.WriteInteger(S, "TipSize", Round(s.TipSize));
    w.WriteBool(S, "HideSpindleOvr", s.HideSpindleOvr);
    w.WriteInteger(S, "InitialView", s.InitialView);
    w.WriteFloat(S, "GridZPosition", s.GridZPos);
    w.WriteBool(S, "HomeBeforeWork", s.HomeBeforeWork);
    w.WriteBool(S, "ReducedGraphic", s.ReducedGraphic);
    w.WriteInteger(S, "ReductionValue", s.ReductionValue);
    w.WriteString(S, "OpenDialogMain", storedFileName(globals.OpenDialogMainID));
    w.WriteString(S, "SaveDialogMain", storedFileName(globals.SaveDialogMainID));
    w.WriteString(S, "SaveDialogScan", globals.SaveDialogScanID);
    w.WriteBool(S, "ShowCounterMessage", s.ShowCounterMessage);
    w.WriteBool(S, "ShowFSScene", s.ShowFSScene);
    w.WriteBool(S, "FileChangeCheck", s.cbChangedByOther);
    w.WriteString(S, "Vant3DJobFolder", globals.Vant3DFileFolder);
    w.WriteFloat(S, "RadiusTolerance", s.RadiusTolerance);
    w.WriteBool(S, "CheckFeedRate", s.CheckFeedRate);
    w.WriteBool(S, "EnableTHC", s.EnableTHC);
    w.WriteBool(S, "ForceHomeESTOP", s.ForceHomeEstop);
}

void RegistryUnit::writeSettingsFile(const ConfigSnapshot& s, const TMRUList* mru) {
    // The keys below, including those written by WriteDROToolBar and WriteScannerSettings, are
    // gathered under this batch until commit.
    IniFile::Batch batch(programIni_);
    programIni_.WriteString(S, "Machine", s.CurrentMachine);
    writeSettingsKeys(s);
    // Set only after every key has been queued, so the interpreter's tolerance follows the value
    // just saved.
    radiusToleranceMm_ = s.RadiusTolerance;
    WriteDROToolBar();
    WriteScannerSettings();
    if (mru)
        mru->WriteToIniFile(programIni_);
    ruWritePipeCutData(programIni_, pipeCut);
    ruWriteColors(programIni_, s);
    batch.commit();
}

void RegistryUnit::WriteINI(int32_t activeTool, const TMRUList* mru) {
    // One snapshot serves writeSettingsFile, so its keys all come from the same state of the
    // store.
    std::shared_ptr<const ConfigSnapshot> s = config_.snapshot();
    // Everything for "Sparvel.ini" is gathered first and reaches the disk after
    // the machine profile, as one replacement of the file.
    IniFile::Batch batch(programIni_);
    writeSettingsFile(*s, mru);
    // A failure of the profile write is held rather than thrown at once, so the settings batch
    // still commits; it is rethrown afterwards.
    std::exception_ptr profileFailed;
    try {
        config_.WriteMachineData(activeTool);
    } catch (const std::exception&) {
        profileFailed = std::current_exception();
    }
    batch.commit();
    if (profileFailed)
        std::rethrow_exception(profileFailed);
}

std::vector<std::string> RegistryUnit::WriteExitState(const TMainWindowLayout& layout,
                                                      int32_t activeTool, const TMRUList* mru) {
    // Each part runs inside attempt, which records the exception text and lets the next part run.
    std::vector<std::string> failed;
    const auto attempt = [&failed](const auto& write) {
        try {
            write();
        } catch (const std::exception& e) {
            failed.emplace_back(e.what());
        }
    };
    // A refused settings file is not written at all: neither the layout, the settings nor
    // SessionFlag, so Finalize is skipped too.
    const bool settingsKept = !programIni_.Unread();
    if (settingsKept) {
        attempt([&] { SaveCoolBars(layout); });
        attempt([&] { writeSettingsFile(*config_.snapshot(), mru); });
    }
    // The profile is written whenever its file was read, whatever happened to the settings file.
    if (!profilesUnread())
        attempt([&] { config_.WriteMachineData(activeTool); });
    // Finalize comes last, so SessionFlag returns to 0 only after the other writes have been
    // tried.
    if (settingsKept)
        attempt([&] { Finalize(); });
    return failed;
}

void RegistryUnit::WriteScannerSettings() {
    // Batched so the five scanner keys reach the file together.
    IniFile::Batch batch(programIni_);
    programIni_.WriteFloat(S, "ScanDimX", scanner.ScanDimX);
    programIni_.WriteFloat(S, "ScanDimY", scanner.ScanDimY);
    programIni_.WriteFloat(S, "ScanDimZ", scanner.ScanDimZ);
    programIni_.WriteFloat(S, "ScanResX", scanner.ScanResX);
    programIni_.WriteFloat(S, "ScanResY", scanner.ScanResY);
    batch.commit();
}

void RegistryUnit::WriteVant3DJobFolder(const std::string& folder) {
    globals.Vant3DFileFolder = folder;
    // Written at once with no batch of its own, so the choice is kept without a later WriteINI.
    programIni_.WriteString(S, "Vant3DJobFolder", folder);
}

void RegistryUnit::WriteDROToolBar() {
    // Takes the store's current values, not the snapshot writeSettingsFile was given.
    std::shared_ptr<const ConfigSnapshot> s = config_.snapshot();
    IniFile::Batch batch(programIni_);
    programIni_.WriteInteger(S, "DROSize", s->DROFontSize);
    programIni_.WriteBool(S, "ToolBarOnPanel", s->ToolBarLeftPanel);
    batch.commit();
}

void RegistryUnit::SaveCoolBars(const TMainWindowLayout& layout) {
    sparvel::SaveCoolBars(programIni_, layout);
}

TMainWindowLayout RegistryUnit::loadToolBars(const TMainWindowLayout& current) const {
    return sparvel::loadToolBars(programIni_, current);
}

void RegistryUnit::Finalize() {
    // Clears the flag CheckINI set: a single key, written without a batch.
    programIni_.WriteBool(S, "SessionFlag", false);
}

} // namespace sparvel
