#pragma once
// The configuration store `ConfigWindow`: the machine and program configuration that
// every subsystem reads while it runs, and the files it is kept in beside the
// program (machine profiles, tool file). The work offsets are the
// interpreter's (offsets.h).
//
// Readers on any thread take `snapshot()`: an immutable value that stays valid
// for as long as they hold it, so a reader never sees half of an edit. Writers
// (the configuration window, a tool measurement on the interpreter's thread)
// take turns; each edit publishes a whole new snapshot, which every reader sees
// at its next `snapshot()`, saved or not.

#include "config_snapshot.h"
#include "machine_profile.h"
#include "macro_files.h"
#include "offsets.h"
#include "tool_file.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sparvel {

class ConfigurationStore {
public:
    // `programPath` is the program folder with its trailing separator.
    explicit ConfigurationStore(std::string programPath);

    const std::string& ProgramPath() const { return programPath_; }

    std::shared_ptr<const ConfigSnapshot> snapshot() const;

    // Edits a copy of the current values and publishes it. One writer at a time;
    // `change` must not call back into the store.
    template <class Change> void edit(Change&& change) {
        std::lock_guard lock(writerMutex_);
        ConfigSnapshot next = *snapshot();
        change(next);
        publish(std::move(next));
    }

    // --- Machine profiles ("Machines.ini")
    std::string machinesFile() const { return programPath_ + std::string(MachinesFileName); }
    // Loads the section of the current profile.
    void ReadMachineData();
    // Takes the output and filter choices and the carriage box into their fields
    // (as Save does) and writes the current profile. Throws IniWriteError.
    void WriteMachineData(int32_t activeTool);
    // The operator's jog distances, oldest first (0: an empty place), into the
    // store and the current profile at once, so that they outlive a crash and
    // the configuration window's next reading of the files. Throws IniWriteError.
    void WriteOperatorJogDistances(const std::array<double, 5>& distances);
    // Fills the profile list. A current profile without a section falls back to
    // "Default", whose settings are then loaded, so that the next save cannot
    // write the factory values of a missing profile over "Default".
    MachineList FillMachines();
    // The new profile starts as a copy of the settings now held.
    void CreateNewMachine(const std::string& name, int32_t activeTool);
    // The new profile from the configuration window's values: only its own
    // section is written and only the profile name is published, so unsaved
    // edits reach the new profile and nothing else.
    void CreateNewMachine(const std::string& name, ConfigSnapshot values, int32_t activeTool);
    void DeleteMachine(const std::string& name);
    bool MachineNameExists(const std::string& name) const;

    // --- Tools
    std::string toolFile() const { return programPath_ + std::string(ToolFileName); }
    // First entry 1..255 whose Slot is `index`; an all-zero entry when none.
    TToolEntry GetToolByID(int32_t index) const;
    TToolEntry ToolByID(int32_t index) const { return GetToolByID(index); }
    // Sets the length of the tool in slot `index`, writes the tool file and
    // reads it back. Nothing happens for index <= 0 or an unknown slot. Throws
    // FileWriteError (the new length is kept in memory then), also without
    // writing when the file was refused at its last read.
    void SetToolLength(int32_t index, double Value);
    // Reads the tool file into the table, rebuilt whole. Returns a message for
    // the operator when lines were refused or the file held more tools than
    // the table takes.
    std::optional<std::string> LoadTools();
    // The same, telling what was left out; its message() is built when asked,
    // in the language of that moment.
    struct ToolFileLoad {
        std::vector<RefusedFileLine> refused;
        bool tooMany = false;
        // The file is there but was refused (naming it): the table is empty.
        std::string readRefusal;
        std::optional<std::string> message() const;
    };
    ToolFileLoad loadToolFile();
    // Throws FileWriteError, also without writing when the file was refused
    // at its last read.
    void SaveToolFile() const;
    // The tool grid's rows into the table, rebuilt whole: each row is a full
    // entry, so IDs stay with their tools. More than 255 rows are refused with a
    // message and change nothing.
    std::optional<std::string> ConfirmTools(const std::vector<TToolEntry>& rows);

    // --- Tool-change and user macros
    MacroFiles& macros() { return macros_; }
    const MacroFiles& macros() const { return macros_; }

private:
    void publish(ConfigSnapshot next);
    ToolFileLoad loadToolsInto(ConfigSnapshot& s) const;

    std::string programPath_;
    MacroFiles macros_;
    // Held by each writer for the whole of its edit, file writes included, and
    // by the tool file's save, so that a save of an older table never lands on
    // top of a newer one.
    mutable std::mutex writerMutex_;
    // The tool file was there and refused at its last read: its table was never
    // seen, so no save may replace it. Guarded by writerMutex_.
    mutable bool toolFileRefused_ = false;
    // Guards current_ only: readers copy the pointer and release it at once.
    mutable std::mutex publishMutex_;
    std::shared_ptr<const ConfigSnapshot> current_;
};

} // namespace sparvel
