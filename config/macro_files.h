#pragma once
// The tool-change macros ("ToolChange.ini": sections LoadTool<id> and
// UnloadTool<id>) and the user macros M100..M199 ("Macros.ini": sections
// Macro0..Macro99). Each macro is "RowCount" plus one key a line.
//
// The interpreter threads read these files while the configuration window may
// write them. Every read takes the file as it is on disk, and every write
// replaces the whole file at once, so a reader gets a macro either as it was
// or as it was saved, never half of each. Writers take turns.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sparvel {

using TStringList = std::vector<std::string>;

// A macro may be a program of its own, up to 100000 lines: the macro files
// get more room than the other settings files, and one beyond it is still
// refused unread.
inline constexpr uint64_t kLargestMacroFile = uint64_t{64} << 20;

class MacroFiles {
public:
    // `programPath` ends with a separator.
    explicit MacroFiles(std::string programPath);

    // Readers: the list is cleared, then RowCount lines are added (a missing
    // line as an empty string; no section or a RowCount of 0 or less, no lines).
    void GetToolChangeLoad(TStringList& list, int id) const;
    void GetToolChangeUnload(TStringList& list, int id) const;
    // `macroid` is the M number less 100.
    void ReadMacroFromFile(TStringList& list, int macroid) const;

    // Writers: the section is replaced by RowCount and the lines. Throws
    // IniWriteError.
    void SaveToolChangeLoad(int id, const TStringList& macro);
    void SaveToolChangeUnload(int id, const TStringList& macro);
    void SaveMacroToFile(const TStringList& macro, int macroid);

    std::string toolChangeFile() const { return programPath_ + "ToolChange.ini"; }
    std::string macrosFile() const { return programPath_ + "Macros.ini"; }

private:
    void readMacro(TStringList& list, const std::string& file, const std::string& section,
                   const std::string& keyPrefix) const;
    void saveMacro(const TStringList& macro, const std::string& file, const std::string& section,
                   const std::string& keyPrefix);

    std::string programPath_;
    std::mutex writerMutex_; // one writer at a time over both files
};

} // namespace sparvel
