/*
 * Keeps the current ConfigSnapshot behind a shared pointer, and the profile and tool files beside
 * the program. Each change copies the current snapshot, modifies the copy under writerMutex_ and
 * swaps it in under publishMutex_, so readers only ever hold whole snapshots. File writes happen
 * while writerMutex_ is still held, and mostly after the new snapshot is published, so a failing
 * write leaves the change in memory. toolFileRefused_ is set at each tool file read and blocks
 * tool file writes while it stays set.
 */
#include "configuration_store.h"

#include "platform/text_file.h"

#include "platform/translation.h"

namespace sparvel {

ConfigurationStore::ConfigurationStore(std::string programPath)
    : programPath_(std::move(programPath)), macros_(programPath_),
      current_(std::make_shared<const ConfigSnapshot>()) {
    // A save cut short by a crash or a kill leaves its temporary file beside
    // the settings; the program folder is ours, so they go when we start.
    if (!programPath_.empty())
        removeStaleTemporaries(programPath_);
}

// The lock covers only the pointer copy; the caller's shared_ptr keeps its snapshot alive after a
// later publish replaces current_.
std::shared_ptr<const ConfigSnapshot> ConfigurationStore::snapshot() const {
    std::lock_guard lock(publishMutex_);
    return current_;
}

void ConfigurationStore::publish(ConfigSnapshot next) {
    // The allocation happens outside the lock, so readers wait only for the pointer swap.
    auto published = std::make_shared<const ConfigSnapshot>(std::move(next));
    std::lock_guard lock(publishMutex_);
    current_ = std::move(published);
}

void ConfigurationStore::ReadMachineData() {
    IniFile machines(machinesFile());
    edit([&](ConfigSnapshot& s) { ruReadMachineData(machines, s.CurrentMachine, s); });
}

void ConfigurationStore::WriteMachineData(int32_t activeTool) {
    // Takes writerMutex_ directly instead of going through edit(), so that the file write below
    // also happens under the same lock.
    std::lock_guard lock(writerMutex_);
    ConfigSnapshot next = *snapshot();
    GetOutputBits(next);
    SetFilterValues(next);
    next.Carriage = next.EnableCarriage ? 1 : 0;
    // Published before writing, so an IniWriteError leaves the derived fields in memory.
    publish(next);
    IniFile machines(machinesFile());
    ruWriteMachineData(machines, next.CurrentMachine, next, activeTool);
}

void ConfigurationStore::WriteOperatorJogDistances(const std::array<double, 5>& distances) {
    std::lock_guard lock(writerMutex_);
    ConfigSnapshot next = *snapshot();
    next.IniJogDistValues = distances;
    publish(next);
    IniFile machines(machinesFile());
    ruWriteOperatorJogDistances(machines, next.CurrentMachine, next);
}

MachineList ConfigurationStore::FillMachines() {
    IniFile machines(machinesFile());
    MachineList list;
    edit([&](ConfigSnapshot& s) {
        // The qualified name reaches the free function; unqualified, lookup would find this
        // member.
        list = sparvel::FillMachines(machines, s.CurrentMachine);
        s.machineNames = list.names;
        s.CurrentMachine = list.currentMachine;
        // The section is re-read only on fallback, so the fallback profile's settings replace
        // whatever was held.
        if (list.fellBack)
            ruReadMachineData(machines, s.CurrentMachine, s);
    });
    return list;
}

void ConfigurationStore::CreateNewMachine(const std::string& name, int32_t activeTool) {
    edit([&](ConfigSnapshot& s) { s.CurrentMachine = name; });
    WriteMachineData(activeTool);
}

void ConfigurationStore::CreateNewMachine(const std::string& name, ConfigSnapshot values,
                                int32_t activeTool) {
    // The file is written before anything is published; if the write throws, the store keeps its
    // old profile name.
    std::lock_guard lock(writerMutex_);
    GetOutputBits(values);
    SetFilterValues(values);
    values.Carriage = values.EnableCarriage ? 1 : 0;
    IniFile machines(machinesFile());
    ruWriteMachineData(machines, name, values, activeTool);
    ConfigSnapshot next = *snapshot();
    next.CurrentMachine = name;
    publish(std::move(next));
}

void ConfigurationStore::DeleteMachine(const std::string& name) {
    IniFile machines(machinesFile());
    sparvel::DeleteMachine(machines, name);
}

bool ConfigurationStore::MachineNameExists(const std::string& name) const {
    IniFile machines(machinesFile());
    return sparvel::MachineNameExists(machines, name);
}

TToolEntry ConfigurationStore::GetToolByID(int32_t index) const {
    return snapshot()->GetToolByID(index);
}

ConfigurationStore::ToolFileLoad ConfigurationStore::loadToolsInto(ConfigSnapshot& s) const {
    std::string readRefusal;
    std::optional<std::string> text =
        readTextFile(toolFile(), RegularFileReading::text(kLargestToolFile), &readRefusal);
    // Recomputed on every read, so a later read that is not refused lifts the block on saves.
    toolFileRefused_ = !readRefusal.empty();
    ParsedToolFile parsed = parseToolFile(text.value_or(""));
    rebuildToolTable(s.ToolLibrary, parsed.tools);
    return {std::move(parsed.refused), parsed.tooMany, std::move(readRefusal)};
}

std::optional<std::string> ConfigurationStore::ToolFileLoad::message() const {
    // Joins the parts with newlines; a read refusal plus too many tools gives two lines.
    std::string text = readRefusal;
    if (const std::string lines = refusedLinesMessage(ToolFileName, refused); !lines.empty()) {
        if (!text.empty())
            text += '\n';
        text += lines;
    }
    if (tooMany) {
        if (!text.empty())
            text += '\n';
        text += _("The tool file holds more than 255 tools: only the first 255 were loaded.");
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

ConfigurationStore::ToolFileLoad ConfigurationStore::loadToolFile() {
    ToolFileLoad load;
    // Reading and rebuilding run inside edit(), so the flag and the new table are both set under
    // writerMutex_.
    edit([&](ConfigSnapshot& s) { load = loadToolsInto(s); });
    return load;
}

std::optional<std::string> ConfigurationStore::LoadTools() {
    return loadToolFile().message();
}

void ConfigurationStore::SaveToolFile() const {
    std::lock_guard lock(writerMutex_);
    // Refuses before writing, so a file whose table was never loaded is not replaced by the table
    // in memory.
    if (toolFileRefused_)
        throw FileWriteError(toolFile());
    writeTextFileAtomically(toolFile(), formatToolFile(snapshot()->ToolLibrary));
}

void ConfigurationStore::SetToolLength(int32_t index, double Value) {
    // Checked before locking; slots are never 0 or negative in a lookup.
    if (index <= 0)
        return;
    std::lock_guard lock(writerMutex_);
    ConfigSnapshot next = *snapshot();
    int entry = 0;
    // The same search as GetToolByID: the first entry 1..255 whose Slot matches; `entry == 0`
    // stops the loop at the first hit.
    for (int e = 1; e <= kLastSearchedTool && entry == 0; ++e)
        if (next.ToolLibrary[e].Slot == index)
            entry = e;
    if (entry == 0)
        return;
    next.ToolLibrary[entry].length = Value;
    // Published before the write, so the new length survives a FileWriteError.
    publish(next);
    if (toolFileRefused_)
        throw FileWriteError(toolFile());
    writeTextFileAtomically(toolFile(), formatToolFile(next.ToolLibrary));
    // Reads the file just written back into next, so the published table is the file's own parse,
    // and refreshes toolFileRefused_.
    loadToolsInto(next);
    publish(std::move(next));
}

std::optional<std::string> ConfigurationStore::ConfirmTools(const std::vector<TToolEntry>& rows) {
    // Checked before edit(), so too many rows leave the table untouched.
    if (rows.size() > static_cast<size_t>(kMaxTools))
        return _("The tool table holds at most 255 tools.");
    edit([&](ConfigSnapshot& s) { rebuildToolTable(s.ToolLibrary, rows); });
    return std::nullopt;
}

} // namespace sparvel
