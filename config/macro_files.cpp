#include "macro_files.h"

#include "platform/ini_file.h"
#include "platform/numbers.h"

#include <algorithm>

namespace sparvel {

namespace {

// A RowCount edited by hand into the millions must not exhaust memory; no macro
// comes near this many lines.
constexpr int64_t kMaxMacroLines = 100000;

// The ini value that reads back as `line`. Blanks around a line are not kept;
// a line that is itself enclosed in a pair of quotes gets another pair, which
// the reader removes.
std::string storedForm(const std::string& line) {
    std::string value(trimBlanks(line));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return "\"" + value + "\"";
    return value;
}

} // namespace

MacroFiles::MacroFiles(std::string programPath) : programPath_(std::move(programPath)) {}

void MacroFiles::readMacro(TStringList& list, const std::string& file, const std::string& section,
                           const std::string& keyPrefix) const {
    list.clear();
    IniFile ini(file, kLargestMacroFile);
    int64_t rows = std::min(ini.ReadInteger(section, "RowCount", 0), kMaxMacroLines);
    for (int64_t k = 0; k < rows; ++k)
        list.push_back(ini.ReadString(section, keyPrefix + std::to_string(k), ""));
}

void MacroFiles::saveMacro(const TStringList& macro, const std::string& file,
                           const std::string& section, const std::string& keyPrefix) {
    std::lock_guard lock(writerMutex_);
    IniFile ini(file, kLargestMacroFile);
    IniFile::Batch batch(ini);
    ini.EraseSection(section);
    ini.WriteInteger(section, "RowCount", static_cast<int64_t>(macro.size()));
    for (size_t k = 0; k < macro.size(); ++k)
        ini.WriteString(section, keyPrefix + std::to_string(k), storedForm(macro[k]));
    batch.commit();
}

void MacroFiles::GetToolChangeLoad(TStringList& list, int id) const {
    readMacro(list, toolChangeFile(), "LoadTool" + std::to_string(id), "load");
}

void MacroFiles::GetToolChangeUnload(TStringList& list, int id) const {
    readMacro(list, toolChangeFile(), "UnloadTool" + std::to_string(id), "unload");
}

void MacroFiles::ReadMacroFromFile(TStringList& list, int macroid) const {
    readMacro(list, macrosFile(), "Macro" + std::to_string(macroid), "block");
}

void MacroFiles::SaveToolChangeLoad(int id, const TStringList& macro) {
    saveMacro(macro, toolChangeFile(), "LoadTool" + std::to_string(id), "load");
}

void MacroFiles::SaveToolChangeUnload(int id, const TStringList& macro) {
    saveMacro(macro, toolChangeFile(), "UnloadTool" + std::to_string(id), "unload");
}

void MacroFiles::SaveMacroToFile(const TStringList& macro, int macroid) {
    saveMacro(macro, macrosFile(), "Macro" + std::to_string(macroid), "block");
}

} // namespace sparvel
