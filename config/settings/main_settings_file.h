#pragma once
// The main settings file "Sparvel.ini" in the program folder, and the order in
// which the settings are read and written: the "Settings" options, the
// pipe-cutting wizard, the current machine profile of "Machines.ini", the
// colours, the recent files and the window layout.
//
// Values go to the configuration store where it holds them (read by every
// thread through its snapshots) and to the plain settings structs of the
// windows otherwise. The operations run on the user-interface thread.

#include "config/configuration_store.h"
#include "config/settings/program_settings.h"
#include "config/settings/recent_files.h"
#include "config/settings/settings_sections.h"
#include "platform/ini_file.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace sparvel {

inline constexpr char kMainSettingsFileName[] = "Sparvel.ini";

class RegistryUnit {
public:
    // `programPath` with its trailing separator. No file is touched yet.
    RegistryUnit(std::string programPath, ConfigurationStore& config);

    const std::string& ProgramPath() const { return programPath_; }
    IniFile& ProgramINI() { return programIni_; }
    const IniFile& ProgramINI() const { return programIni_; }
    std::string CurrentMachine() const { return config_.snapshot()->CurrentMachine; }

    // SelectMachine, and "SessionFlag" = 1 until the normal end. Throws
    // IniWriteError. A settings file that was there and refused is not
    // written: the program goes on with the defaults, and readRefusals says so
    // (a folder by its name is tried, and throws).
    void CheckINI();
    // Why the settings files read last (this one, the machine profiles) were
    // refused, each naming its file, in the language of the moment it is
    // asked; empty when all were read or are missing.
    std::vector<std::string> readRefusals() const;
    // "Sparvel.ini" is there and was not read: the program holds the settings
    // of a new installation and the profile "Default", and never writes it.
    bool settingsUnread() const { return programIni_.Unread(); }
    // "Machines.ini" was there and not read at the last ReadINI: the profile
    // in use holds its factory values, and the file is not written at the end.
    bool profilesUnread() const { return machinesRefused_.outcome != RegularFileRead::Outcome::Read; }
    // Why, naming the file, in the language of the moment; empty when read.
    std::string settingsRefusal() const { return programIni_.ReadRefusal(); }
    std::string profilesRefusal() const;
    // The selected profile from "Settings"/"Machine" (default "Default") into
    // the store, without writing anything: readers that only look at a program
    // folder use the same profile as the program.
    void SelectMachine();
    // Every setting into the store and the structs below, in the order the
    // settings have always been read; missing or unreadable values take the
    // defaults of a fresh install. Published to the store as one edit.
    void ReadINI();
    // ReadINI again while the program runs (the configuration window shown or
    // closed). What the program holds in use and the file only catches up with
    // at its next write stays as the program holds it:
    // - the folders its own dialogs last used change with every file opened or
    //   saved, so the file's are older, and a configuration Save would write
    //   those back over the ones in use;
    // - section "PipeCut": the tube wizard edits those values in place for the
    //   job it holds, with cuts built on its tube, and the stored values must
    //   not replace them under it;
    // - the scanner's area (`scanner`): the scanner window keeps what the
    //   operator types there, and the file catches up only when a scan starts
    //   or at the next WriteINI, which would write the file's older area back.
    void ReloadINI();
    // The recent-files list from section "MRU".
    void ReadMRU(TMRUList& mru) const;
    // Every setting back: "Sparvel.ini" first in memory, then the machine
    // profile, then "Sparvel.ini" on disk. "CurrentTool" takes `activeTool`.
    // Throws IniWriteError (the keys written before the failure stay written,
    // and a profile that could not be written still lets "Sparvel.ini" be).
    void WriteINI(int32_t activeTool, const TMRUList* mru = nullptr);
    // What the program keeps at its normal end: the window layout, every
    // setting, the machine profile, and "SessionFlag" = 0. A file that was
    // there and could not be read is left as it is, whatever the operator did
    // with the values that stood in for it; a part that cannot be written
    // keeps none of the others from being written. Returns the failures, each
    // naming its file.
    std::vector<std::string> WriteExitState(const TMainWindowLayout& layout, int32_t activeTool,
                                            const TMRUList* mru);
    // "ScanDimX" .. "ScanResY" from `scanner`; the scanner calls it when a scan
    // starts.
    void WriteScannerSettings();
    // "DROSize" and "ToolBarOnPanel" from the store's DROFontSize and
    // ToolBarLeftPanel.
    void WriteDROToolBar();
    // "Vant3DJobFolder": the CAM job folder as the operator chose it (empty:
    // the exchange is off), kept in `globals` and written at once.
    void WriteVant3DJobFolder(const std::string& folder);
    void SaveCoolBars(const TMainWindowLayout& layout);
    TMainWindowLayout loadToolBars(const TMainWindowLayout& current) const;
    // The normal end: "SessionFlag" = 0. Throws IniWriteError.
    void Finalize();

    // The arc radius tolerance the interpreter works with: the RadiusTolerance
    // field's value after each read and write.
    double RadiusTolerance_MM() const { return radiusToleranceMm_.load(); }

    TPipeCutSettings pipeCut;
    TScannerSettings scanner;
    TProgramGlobals globals;

private:
    // `heldInUseToo`: also what ReloadINI leaves as the program holds it.
    void read(bool heldInUseToo);
    void readScannerSettings();
    void readSettingsKeys(ConfigSnapshot& s);
    void writeSettingsKeys(const ConfigSnapshot& s);
    // Every key WriteINI writes into "Sparvel.ini", in its order.
    void writeSettingsFile(const ConfigSnapshot& s, const TMRUList* mru);

    std::string programPath_;
    ConfigurationStore& config_;
    IniFile programIni_;
    RegularFileRead machinesRefused_; // of the last ReadINI (no bytes); Read until then
    std::atomic<double> radiusToleranceMm_{0.005};
};

} // namespace sparvel
